// Whether a name of a file with several names may be a planted link (see linkdoubt.h).

#include "sheetgrid/linkdoubt.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace tablefile {

namespace {

// Whether the bits of `mode` that `shift` selects (6 owner, 3 group, 0
// others) allow writing.
bool writes(mode_t mode, int shift)
{
    return (mode & (mode_t(S_IWOTH) << shift)) != 0;
}

// Whether `user` may change the file described by `file` anyway: root may
// write anything, and the file's owner may give themselves the right.
bool changesItAnyway(uid_t user, const struct stat &file)
{
    return user == 0 || user == file.st_uid;
}

} // namespace

LinkDoubt linkDoubt(const LinkFacts &facts, const GroupMembership &member)
{
    const mode_t folder = facts.folder.st_mode;
    const mode_t file = facts.file.st_mode;
    const bool groupWrites = writes(file, 3);
    const bool othersWrite = writes(file, 0);
    if (facts.mountedOnName)
        return LinkDoubt::None;
    // An ACL's named entries reach no further than the group bits show, its mask.
    if (writes(folder, 3) && facts.folderAcl.value_or(true))
        return LinkDoubt::FolderAcl;
    // The folder's owner may set its owner bits again at any time.
    const bool owner = !changesItAnyway(facts.folder.st_uid, facts.file);
    if ((owner || writes(folder, 3) || writes(folder, 0)) && facts.fileAcl.value_or(true))
        return LinkDoubt::FileAcl;
    // The widest of those who may change names is named.
    if (writes(folder, 0) && !(groupWrites && othersWrite))
        return LinkDoubt::Everyone;
    if (writes(folder, 3)
        && !(facts.folder.st_gid == facts.file.st_gid ? groupWrites : groupWrites && othersWrite))
        return LinkDoubt::FolderGroup;
    if (owner) {
        bool ownerWrites = groupWrites && othersWrite;
        if (groupWrites != othersWrite) {
            const std::optional<bool> inGroup = member(facts.folder.st_uid, facts.file.st_gid);
            if (!inGroup)
                return LinkDoubt::UnknownOwnerGroups;
            ownerWrites = *inGroup ? groupWrites : othersWrite;
        }
        if (!ownerWrites)
            return LinkDoubt::FolderOwner;
    }
    return LinkDoubt::None;
}

std::optional<bool> isGroupMember(uid_t user, gid_t group)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd *found = nullptr;
    while (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found == nullptr)
        return std::nullopt;
    if (entry.pw_gid == group)
        return true;
    std::vector<gid_t> groups(64);
    for (;;) {
        int count = int(groups.size());
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) >= 0) {
            groups.resize(std::size_t(count));
            return std::find(groups.begin(), groups.end(), group) != groups.end();
        }
        // Too many for the room given: `count` says how many there are.
        if (count <= int(groups.size()))
            return std::nullopt;
        groups.resize(std::size_t(count));
    }
}

QString linkDoubtText(LinkDoubt doubt)
{
    switch (doubt) {
    case LinkDoubt::None:
        break;
    case LinkDoubt::FolderOwner:
        return QStringLiteral("the folder's owner may change names in the folder but may not write the file");
    case LinkDoubt::FolderGroup:
        return QStringLiteral("the members of the folder's group may change names in the folder but may not all "
                              "write the file");
    case LinkDoubt::Everyone:
        return QStringLiteral("everyone may change names in the folder but not everyone may write the file");
    case LinkDoubt::FolderAcl:
        return QStringLiteral("the folder has an ACL, so who may change names in it cannot be told");
    case LinkDoubt::FileAcl:
        return QStringLiteral("the file has an ACL, so who may write it cannot be told");
    case LinkDoubt::UnknownOwnerGroups:
        return QStringLiteral("the folder's owner may change names in the folder, and whether they may write the "
                              "file cannot be told, as their groups cannot be looked up");
    }
    return {};
}

} // namespace tablefile
