// A FUSE drive for the save tests: it shows a folder as it is, as a network
// drive shows a server's files, but answers some calls as drives that the
// tests cannot run here answer them (a GVfs FTP share through gvfsd-fuse):
//   --mkdir-error=N      every new folder is refused with errno N (a server
//                        that stores files but makes no folder: EIO);
//   --rename-error=N     every rename is refused with errno N (a server that
//                        replaces no file, or one without room to copy it);
//   --write-only-emptied an open of a file for writing that does not empty
//                        it (no O_TRUNC) is refused with EOPNOTSUPP;
//   --made-as=UID        new files and folders are this user's, as a server
//                        makes them its login user's (sshfs);
//   --sticky-made-refused a new file in a folder with the sticky bit that is
//                        neither the caller's nor the folder owner's is made,
//                        and then its open refused with EACCES, as the
//                        system's guard against files planted in shared
//                        folders (fs.protected_regular) refuses it, on the
//                        kernels that apply it to a file the open made.
// Usage: faultfs [options] SOURCE MOUNTPOINT [FUSE options]; it goes into
// the background once mounted. New files and folders are the calling
// user's; extended attributes (ACLs) are not kept, as on such a drive.

#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

static char source[PATH_MAX];
static int mkdirError;
static int renameError;
static int writeOnlyEmptied;
static long madeAs = -1;
static int stickyMadeRefused;

// The path underneath of a path on the drive, in `out`; -ENAMETOOLONG where it does not fit.
static int under(const char *path, char out[PATH_MAX])
{
    return snprintf(out, PATH_MAX, "%s%s", source, path) < PATH_MAX ? 0 : -ENAMETOOLONG;
}

#define UNDER(name, path)                                                                                            \
    char name[PATH_MAX];                                                                                             \
    if (under(path, name) != 0)                                                                                      \
    return -ENAMETOOLONG

static int result(int value)
{
    return value < 0 ? -errno : value;
}

// What the calling user makes is theirs, or the server user's (--made-as).
static int giveToCaller(const char *real)
{
    const struct fuse_context *caller = fuse_get_context();
    if (madeAs >= 0)
        return result(lchown(real, (uid_t)madeAs, (gid_t)madeAs));
    return result(lchown(real, caller->uid, caller->gid));
}

// Whether the guard refuses the open of the new file `real`, made by
// `caller` (see --sticky-made-refused).
static int guardRefuses(const char *real)
{
    if (!stickyMadeRefused)
        return 0;
    char folder[PATH_MAX];
    snprintf(folder, sizeof folder, "%s", real);
    char *slash = strrchr(folder, '/');
    if (slash == NULL)
        return 0;
    *slash = '\0';
    struct stat folderInfo;
    struct stat fileInfo;
    if (stat(folder, &folderInfo) != 0 || lstat(real, &fileInfo) != 0)
        return 0;
    const uid_t caller = fuse_get_context()->uid;
    return (folderInfo.st_mode & S_ISVTX) != 0 && (folderInfo.st_mode & S_IWOTH) != 0
           && fileInfo.st_uid != folderInfo.st_uid && fileInfo.st_uid != caller;
}

static void *start(struct fuse_conn_info *connection, struct fuse_config *config)
{
    (void)connection;
    config->use_ino = 1;
    // Nothing is cached: every call reaches the drive, as on a network drive.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return NULL;
}

static int getAttributes(const char *path, struct stat *info, struct fuse_file_info *file)
{
    if (file != NULL)
        return result(fstat((int)file->fh, info));
    UNDER(real, path);
    return result(lstat(real, info));
}

static int readLink(const char *path, char *buffer, size_t size)
{
    UNDER(real, path);
    const ssize_t length = readlink(real, buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = '\0';
    return 0;
}

static int readFolder(const char *path, void *buffer, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info *file, enum fuse_readdir_flags flags)
{
    (void)offset;
    (void)file;
    (void)flags;
    UNDER(real, path);
    DIR *folder = opendir(real);
    if (folder == NULL)
        return -errno;
    for (struct dirent *entry = readdir(folder); entry != NULL; entry = readdir(folder)) {
        struct stat info;
        memset(&info, 0, sizeof info);
        info.st_ino = entry->d_ino;
        info.st_mode = (mode_t)DTTOIF(entry->d_type);
        if (fill(buffer, entry->d_name, &info, 0, 0) != 0)
            break;
    }
    closedir(folder);
    return 0;
}

static int makeFolder(const char *path, mode_t mode)
{
    if (mkdirError != 0)
        return -mkdirError;
    UNDER(real, path);
    if (mkdir(real, mode) != 0)
        return -errno;
    return giveToCaller(real);
}

static int removeFile(const char *path)
{
    UNDER(real, path);
    return result(unlink(real));
}

static int removeFolder(const char *path)
{
    UNDER(real, path);
    return result(rmdir(real));
}

static int makeLink(const char *target, const char *path)
{
    UNDER(real, path);
    if (symlink(target, real) != 0)
        return -errno;
    return giveToCaller(real);
}

static int rename2(const char *from, const char *to, unsigned int flags)
{
    if (renameError != 0)
        return -renameError;
    UNDER(realFrom, from);
    UNDER(realTo, to);
    return result((int)syscall(SYS_renameat2, AT_FDCWD, realFrom, AT_FDCWD, realTo, flags));
}

static int hardLink(const char *from, const char *to)
{
    UNDER(realFrom, from);
    UNDER(realTo, to);
    return result(link(realFrom, realTo));
}

static int changeMode(const char *path, mode_t mode, struct fuse_file_info *file)
{
    if (file != NULL)
        return result(fchmod((int)file->fh, mode));
    UNDER(real, path);
    return result(chmod(real, mode));
}

static int changeOwner(const char *path, uid_t owner, gid_t group, struct fuse_file_info *file)
{
    if (file != NULL)
        return result(fchown((int)file->fh, owner, group));
    UNDER(real, path);
    return result(lchown(real, owner, group));
}

static int truncateFile(const char *path, off_t size, struct fuse_file_info *file)
{
    if (file != NULL)
        return result(ftruncate((int)file->fh, size));
    UNDER(real, path);
    return result(truncate(real, size));
}

static int setTimes(const char *path, const struct timespec times[2], struct fuse_file_info *file)
{
    if (file != NULL)
        return result(futimens((int)file->fh, times));
    UNDER(real, path);
    return result(utimensat(AT_FDCWD, real, times, AT_SYMLINK_NOFOLLOW));
}

static int createFile(const char *path, mode_t mode, struct fuse_file_info *file)
{
    UNDER(real, path);
    const int descriptor = open(real, file->flags, mode);
    if (descriptor < 0)
        return -errno;
    const int given = giveToCaller(real);
    if (given != 0) {
        close(descriptor);
        return given;
    }
    if (guardRefuses(real)) {
        close(descriptor);
        return -EACCES;
    }
    file->fh = (uint64_t)descriptor;
    return 0;
}

static int openFile(const char *path, struct fuse_file_info *file)
{
    if (writeOnlyEmptied && (file->flags & O_ACCMODE) != O_RDONLY && (file->flags & O_TRUNC) == 0)
        return -EOPNOTSUPP;
    UNDER(real, path);
    const int descriptor = open(real, file->flags);
    if (descriptor < 0)
        return -errno;
    file->fh = (uint64_t)descriptor;
    return 0;
}

static int readFile(const char *path, char *buffer, size_t size, off_t offset, struct fuse_file_info *file)
{
    (void)path;
    const ssize_t read = pread((int)file->fh, buffer, size, offset);
    return read < 0 ? -errno : (int)read;
}

static int writeFile(const char *path, const char *buffer, size_t size, off_t offset, struct fuse_file_info *file)
{
    (void)path;
    const ssize_t written = pwrite((int)file->fh, buffer, size, offset);
    return written < 0 ? -errno : (int)written;
}

static int driveSpace(const char *path, struct statvfs *space)
{
    UNDER(real, path);
    return result(statvfs(real, space));
}

static int flushFile(const char *path, struct fuse_file_info *file)
{
    (void)path;
    // Reports a failed write of the file underneath as its close would.
    const int copy = dup((int)file->fh);
    return copy < 0 ? -errno : result(close(copy));
}

static int releaseFile(const char *path, struct fuse_file_info *file)
{
    (void)path;
    close((int)file->fh);
    return 0;
}

static int syncFile(const char *path, int dataOnly, struct fuse_file_info *file)
{
    (void)path;
    return result(dataOnly ? fdatasync((int)file->fh) : fsync((int)file->fh));
}

static int noAttribute(const char *path, const char *name, const char *value, size_t size, int flags)
{
    (void)path, (void)name, (void)value, (void)size, (void)flags;
    return -EOPNOTSUPP;
}

static int readNoAttribute(const char *path, const char *name, char *value, size_t size)
{
    (void)path, (void)name, (void)value, (void)size;
    return -EOPNOTSUPP;
}

static const struct fuse_operations operations = {
    .getattr = getAttributes,
    .readlink = readLink,
    .mkdir = makeFolder,
    .unlink = removeFile,
    .rmdir = removeFolder,
    .symlink = makeLink,
    .rename = rename2,
    .link = hardLink,
    .chmod = changeMode,
    .chown = changeOwner,
    .truncate = truncateFile,
    .open = openFile,
    .read = readFile,
    .write = writeFile,
    .statfs = driveSpace,
    .flush = flushFile,
    .release = releaseFile,
    .fsync = syncFile,
    .setxattr = noAttribute,
    .getxattr = readNoAttribute,
    .readdir = readFolder,
    .init = start,
    .create = createFile,
    .utimens = setTimes,
};

int main(int argc, char *argv[])
{
    int first = 1;
    for (; first < argc && strncmp(argv[first], "--", 2) == 0; ++first) {
        if (strncmp(argv[first], "--mkdir-error=", 14) == 0) {
            mkdirError = atoi(argv[first] + 14);
        } else if (strncmp(argv[first], "--rename-error=", 15) == 0) {
            renameError = atoi(argv[first] + 15);
        } else if (strcmp(argv[first], "--write-only-emptied") == 0) {
            writeOnlyEmptied = 1;
        } else if (strncmp(argv[first], "--made-as=", 10) == 0) {
            madeAs = atol(argv[first] + 10);
        } else if (strcmp(argv[first], "--sticky-made-refused") == 0) {
            stickyMadeRefused = 1;
        } else {
            fprintf(stderr, "faultfs: unknown option %s\n", argv[first]);
            return 2;
        }
    }
    if (argc - first < 2) {
        fprintf(stderr, "usage: faultfs [--mkdir-error=N] [--rename-error=N] [--write-only-emptied] [--made-as=UID] "
                        "[--sticky-made-refused] SOURCE MOUNTPOINT [FUSE options]\n");
        return 2;
    }
    if (realpath(argv[first], source) == NULL) {
        perror("faultfs: source");
        return 1;
    }
    // The program's name, the mount point and the FUSE options; the kernel
    // checks modes, as on a drive that shows them.
    char *fuseArguments[64];
    int count = 0;
    fuseArguments[count++] = argv[0];
    fuseArguments[count++] = argv[first + 1];
    fuseArguments[count++] = "-o";
    fuseArguments[count++] = "default_permissions,allow_other,fsname=faultfs";
    for (int i = first + 2; i < argc && count < 63; ++i)
        fuseArguments[count++] = argv[i];
    fuseArguments[count] = NULL;
    return fuse_main(count, fuseArguments, &operations, NULL);
}
