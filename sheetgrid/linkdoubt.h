#pragma once
// Whether a name of a file with several names may be a link that somebody
// who may not write the file planted, for the saving user to write it
// through: a file of the saving user's own, or another's that they write
// through a group. The kernel's guard on links (fs.protected_hardlinks) is
// checked only as a link is made: a link made while it was off, or to a file
// its maker could write then, still stands after the setting or the file's
// mode changed. So what counts is who may
// change names in the file's folder now, and whether each of them may write
// the file now: a link any of them planted then reaches only a file its maker
// could change anyway. Where that cannot be told, the doubt stands. A name on
// which a file is mounted is no link in that folder: a link never crosses a
// mount, and only the system's administrator mounts.

#include <QString>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace tablefile {

// Who may change names in a folder and may not write a file there, or why
// that cannot be told.
enum class LinkDoubt {
    None,               // every user who may change names there may write the file
    FolderOwner,        // the folder's owner may change names there and may not write the file
    FolderGroup,        // its group's members may, and not all of them may write the file
    Everyone,           // everyone may change names there, and some may not write the file
    FolderAcl,          // the folder has an ACL that may let other users change names there
    FileAcl,            // the file has an ACL, which may give or take others' right to write it
    UnknownOwnerGroups, // whether the folder's owner is in the file's group cannot be looked up
};

// What the rule reads: the folder's and the file's owner, group and mode,
// whether each has an access ACL (none: that cannot be told, which counts as
// one), and whether the name is known to be a mount point in the folder.
struct LinkFacts
{
    struct stat folder;
    struct stat file;
    std::optional<bool> folderAcl;
    std::optional<bool> fileAcl;
    bool mountedOnName = false;
};

// Whether the user `user` is a member of the group `group` (their own group
// or one of their others); none where the user cannot be looked up.
using GroupMembership = std::function<std::optional<bool>(uid_t user, gid_t group)>;

// The rule: the folder's owner may change names in it (they may give
// themselves the right at any time, whatever its owner bits say now), and
// so, from the folder's mode, may its group (where its group bits allow
// writing) and everyone (where its others bits do). Root and the file's
// owner may change the file anyway. Any other user writes it through the
// file's group bits where they are in its group, through its others bits
// otherwise: the folder's owner as `member` says; the members of the
// folder's group through the group bits where that is the file's group, and
// where it is not, only where the group bits and the others bits both allow
// it (which of its members are in the file's group is not looked up);
// everyone only where both allow it. Where several may not, the widest of them is named.
LinkDoubt linkDoubt(const LinkFacts &facts, const GroupMembership &member);

// The system's answer: the user's own group, then the groups they are
// listed in.
std::optional<bool> isGroupMember(uid_t user, gid_t group);

// The doubt in words, as a clause of a sentence: "the folder's owner may
// change names in it but may not write the file". Empty for None.
QString linkDoubtText(LinkDoubt doubt);

} // namespace tablefile
