// Whether a name of a file with several names may be a link planted by
// somebody who may change names in its folder and may not write the file: a
// table of folders and files, and the system's group lookup.

#include "sheetgrid/linkdoubt.h"

#include <QTest>

#include <optional>

#include <unistd.h>

using tablefile::LinkDoubt;

// QTest::addColumn and QFETCH need these two types registered with Qt's meta-type system to carry
// them in data rows.
Q_DECLARE_METATYPE(LinkDoubt)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// Four distinct non-zero ids, so that folder owner, file owner and the two groups never coincide
// by accident; 0 is kept for the rows about root.
constexpr uid_t kFolderOwner = 1001;
constexpr uid_t kFileOwner = 1002;
constexpr gid_t kFolderGroup = 2001;
constexpr gid_t kFileGroup = 2002;

// A stat record with only mode, owner and group set and every other field zeroed, enough for the
// facts the check is handed.
struct stat described(mode_t mode, uid_t owner, gid_t group)
{
    struct stat info {};
    info.st_mode = mode;
    info.st_uid = owner;
    info.st_gid = group;
    return info;
}

} // namespace

class TestLinkDoubt : public QObject
{
    Q_OBJECT

private slots:
    void whoMayHavePlantedALink_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<uid_t>("folderOwner");
        QTest::addColumn<gid_t>("folderGroup");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<uid_t>("fileOwner");
        QTest::addColumn<gid_t>("fileGroup");
        QTest::addColumn<std::optional<bool>>("folderAcl");
        QTest::addColumn<std::optional<bool>>("fileAcl");
        QTest::addColumn<std::optional<bool>>("ownerInFileGroup"); // none: cannot be looked up
        QTest::addColumn<bool>("mountedOnName");
        QTest::addColumn<LinkDoubt>("doubt");
        const std::optional<bool> no = false;
        const std::optional<bool> yes = true;
        const std::optional<bool> unknown;
        // ACLs default to known-absent and the name to unmounted, so most rows state only modes
        // and ids. The stream follows the addColumn order, not the parameter order: `member` goes
        // after `fileAcl`.
        const auto row = [&](const char *name, int folderMode, uid_t folderOwner, gid_t folderGroup, int fileMode,
                             uid_t fileOwner, gid_t fileGroup, std::optional<bool> member, LinkDoubt doubt,
                             std::optional<bool> folderAcl = false, std::optional<bool> fileAcl = false,
                             bool mounted = false) {
            QTest::newRow(name) << folderMode << folderOwner << folderGroup << fileMode << fileOwner << fileGroup
                                << folderAcl << fileAcl << member << mounted << doubt;
        };
        // Only the folder's owner may change names.
        row("the owner's own private file", 0755, kFolderOwner, kFolderGroup, 0600, kFolderOwner, kFolderGroup, no,
            LinkDoubt::None);
        row("the owner's own read-only file", 0755, kFolderOwner, kFolderGroup, 0444, kFolderOwner, kFolderGroup, no,
            LinkDoubt::None);
        row("another's private file", 0755, kFolderOwner, kFolderGroup, 0600, kFileOwner, kFileGroup, no,
            LinkDoubt::FolderOwner);
        // Others may write the file, so the folder owner's group membership does not matter and an
        // unknown answer still gives None.
        row("another's file everybody may write", 0755, kFolderOwner, kFolderGroup, 0666, kFileOwner, kFileGroup,
            unknown, LinkDoubt::None);
        // A folder owned by root raises no doubt even over another's private file.
        row("root's folder", 0755, 0, 0, 0600, kFileOwner, kFileGroup, no, LinkDoubt::None);
        row("owner in the file's group, which may write it", 0755, kFolderOwner, kFolderGroup, 0660, kFileOwner,
            kFileGroup, yes, LinkDoubt::None);
        row("owner outside the file's group, which may write it", 0755, kFolderOwner, kFolderGroup, 0660, kFileOwner,
            kFileGroup, no, LinkDoubt::FolderOwner);
        row("owner whose groups cannot be looked up", 0755, kFolderOwner, kFolderGroup, 0660, kFileOwner,
            kFileGroup, unknown, LinkDoubt::UnknownOwnerGroups);
        // By the POSIX rule, a member of the file's group is checked against the group bits (0)
        // and not the others bits (2), so the folder owner cannot write it.
        row("owner in the file's group, whose bits give less than others'", 0755, kFolderOwner, kFolderGroup, 0602,
            kFileOwner, kFileGroup, yes, LinkDoubt::FolderOwner);
        // Outside the file's group the others bits 2 apply, so the folder owner may write and
        // there is no doubt.
        row("owner outside the file's group, others may write", 0755, kFolderOwner, kFolderGroup, 0602, kFileOwner,
            kFileGroup, no, LinkDoubt::None);
        // Its owner may make it writable again at any time.
        row("a folder nobody may write now", 0555, kFolderOwner, kFolderGroup, 0600, kFileOwner, kFileGroup, no,
            LinkDoubt::FolderOwner);
        // Unlike the row above, a read-only folder owned by root stays without doubt.
        row("root's folder nobody may write now", 0555, 0, 0, 0600, kFileOwner, kFileGroup, no, LinkDoubt::None);
        // Its group may change names too.
        row("the folder's group may write the file", 0775, kFolderOwner, kFolderGroup, 0660, kFolderOwner,
            kFolderGroup, no, LinkDoubt::None);
        row("the folder's group may not write the file", 0775, kFolderOwner, kFolderGroup, 0644, kFolderOwner,
            kFolderGroup, no, LinkDoubt::FolderGroup);
        // The file's group is the folder's group, so that group's members get the group bits 0
        // even though others may write.
        row("the folder's group, others bits alone", 0775, kFolderOwner, kFolderGroup, 0606, kFolderOwner,
            kFolderGroup, no, LinkDoubt::FolderGroup);
        row("another group, both bits", 0775, kFolderOwner, kFolderGroup, 0666, kFolderOwner, kFileGroup, no,
            LinkDoubt::None);
        // The expected doubt holds although others may write the file: the folder's group members
        // get no write from the group bits.
        row("another group, others bits alone", 0775, kFolderOwner, kFolderGroup, 0606, kFolderOwner, kFileGroup,
            no, LinkDoubt::FolderGroup);
        // Folder-group members outside the file's group fall to the others bits 0 and cannot
        // write.
        row("another group, group bits alone", 0775, kFolderOwner, kFolderGroup, 0660, kFolderOwner, kFileGroup, no,
            LinkDoubt::FolderGroup);
        // Everyone may change names.
        row("shared folder, a file everybody may write", 01777, 0, 0, 0666, kFileOwner, kFileGroup, no,
            LinkDoubt::None);
        // In the shared sticky folder anyone may change names, and others may only read the file.
        row("shared folder, a file others may read", 01777, 0, 0, 0644, kFileOwner, kFileGroup, no,
            LinkDoubt::Everyone);
        // Others may write, but members of the file's group get the group bits 4 and cannot, so
        // doubt remains.
        row("shared folder, the file's group may not write it", 01777, 0, 0, 0646, kFileOwner, kFileGroup, no,
            LinkDoubt::Everyone);
        // ACLs.
        row("a folder whose ACL may let others write", 0775, kFolderOwner, kFolderGroup, 0666, kFolderOwner,
            kFolderGroup, no, LinkDoubt::FolderAcl, yes);
        // An unreadable folder ACL is treated like one that may grant writing.
        row("a folder whose ACL cannot be read", 0775, kFolderOwner, kFolderGroup, 0666, kFolderOwner, kFolderGroup,
            no, LinkDoubt::FolderAcl, unknown);
        // The expected result is None: with group bits r-x the ACL does not change the outcome.
        row("a folder whose ACL lets nobody else write", 0755, kFolderOwner, kFolderGroup, 0600, kFolderOwner,
            kFolderGroup, no, LinkDoubt::None, yes);
        row("a file with an ACL in a shared folder", 01777, 0, 0, 0666, kFileOwner, kFileGroup, no,
            LinkDoubt::FileAcl, no, yes);
        // An unreadable file ACL gives FileAcl when someone other than the file's owner may change
        // names.
        row("a file whose ACL cannot be read in another's folder", 0755, kFolderOwner, kFolderGroup, 0666,
            kFileOwner, kFileGroup, no, LinkDoubt::FileAcl, no, unknown);
        // A file ACL raises no doubt where only the file's owner may change names in the folder.
        row("a file with an ACL where only its owner changes names", 0755, kFolderOwner, kFolderGroup, 0600,
            kFolderOwner, kFolderGroup, no, LinkDoubt::None, no, yes);
        // A name on which a file is mounted is no link in the folder.
        row("a file mounted on a name in another's folder", 0755, kFolderOwner, kFolderGroup, 0644, kFileOwner,
            kFileGroup, no, LinkDoubt::None, no, no, true);
        // Mounting wins over everything, even unknown ACLs in a shared folder.
        row("a file mounted on a name in a shared folder, ACLs unknown", 01777, 0, 0, 0600, kFileOwner, kFileGroup,
            no, LinkDoubt::None, unknown, unknown, true);
    }
    void whoMayHavePlantedALink()
    {
        QFETCH(int, folderMode);
        QFETCH(uid_t, folderOwner);
        QFETCH(gid_t, folderGroup);
        QFETCH(int, fileMode);
        QFETCH(uid_t, fileOwner);
        QFETCH(gid_t, fileGroup);
        QFETCH(std::optional<bool>, folderAcl);
        QFETCH(std::optional<bool>, fileAcl);
        QFETCH(std::optional<bool>, ownerInFileGroup);
        QFETCH(bool, mountedOnName);
        QFETCH(LinkDoubt, doubt);
        // The type bits S_IFDIR and S_IFREG are added to the row's permission bits.
        const tablefile::LinkFacts facts{described(S_IFDIR | mode_t(folderMode), folderOwner, folderGroup),
                                         described(S_IFREG | mode_t(fileMode), fileOwner, fileGroup), folderAcl,
                                         fileAcl, mountedOnName};
        int asked = 0;
        // The lookup answers the row's value only for the folder owner and the file's group; any
        // other pair answers false, so an unexpected question cannot supply the expected result.
        const LinkDoubt found = tablefile::linkDoubt(facts, [&](uid_t user, gid_t group) {
            ++asked;
            // Only the folder's owner is ever looked up, and only for the file's group.
            return user == folderOwner && group == fileGroup ? ownerInFileGroup : std::optional<bool>(false);
        });
        QCOMPARE(found, doubt);
        // At most one group lookup is made for a whole decision.
        QVERIFY(asked <= 1);
        // A doubt has a message exactly when it is not None.
        QCOMPARE(tablefile::linkDoubtText(found).isEmpty(), found == LinkDoubt::None);
    }

    // The system's own answer: root is in root's group, this process's user in
    // its own group, and a user the system does not know cannot be looked up.
    void groupMembershipIsLookedUp()
    {
        QCOMPARE(tablefile::isGroupMember(0, 0), std::optional<bool>(true));
        // The group id is assumed unknown to the system. Such a group gives false, not no answer,
        // while an unknown user in the next line gives no answer.
        QCOMPARE(tablefile::isGroupMember(0, 4'000'000'000U), std::optional<bool>(false));
        QCOMPARE(tablefile::isGroupMember(4'000'000'000U, 0), std::optional<bool>());
    }
};

// The checks need no widgets, so a core application object is enough.
QTEST_GUILESS_MAIN(TestLinkDoubt)
#include "test_linkdoubt.moc"
