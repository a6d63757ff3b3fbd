#pragma once

#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace padwell::builtin
{

// Which file a path names, and the state it was in: a file replaced by another
// program (a new file renamed over the old one, as most editors save) has another
// inode even when its size and time happen to match.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    // Of the file the path finally names (symbolic links followed); nothing when
    // there is none.
    static std::optional<FileStamp> of(const QString& path);
    // Of the file an open descriptor reads, whatever name it has now.
    static std::optional<FileStamp> ofDescriptor(int fd);
    bool operator==(const FileStamp&) const = default;
};

// The new version of a file: written into a temporary file beside the file it
// replaces, which gets the old file's permissions, owner and group, is flushed to
// disk and then takes the old file's place in one rename. A symbolic link is saved
// through: the file it finally names is replaced and the link stays.
//
// The temporary file has no name while it is written where the system allows
// (O_TMPFILE), so even a killed program leaves nothing behind; otherwise it is a
// hidden file that SIGINT and SIGTERM remove. Every failure throws padwell::Error
// naming `target` and the cause in plain words; nothing is left behind then either.
class ReplacingFile
{
public:
    // Seams for tests of the save path; unset in the program.
    struct TestHooks {
        // Called when the new file is complete, just before the target is checked
        // for the last time and replaced.
        std::function<void(const QString& finalTarget)> beforeReplace;
        // Called after that last check, just before the rename.
        std::function<void(const QString& finalTarget)> afterCheck;
        // When not 0: creating the temporary file, or writing it, fails with this errno.
        int createError = 0;
        int writeError = 0;
        // Uses a named temporary file even where an unnamed one is possible.
        bool namedOnly = false;
    };
    static void setTestHooks(TestHooks hooks);

    // Refuses a target that exists and is read-only, then creates the temporary file.
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    int descriptor() const { return m_fd; }
    // The folder the new file is written in: that of the file it replaces.
    const QString& folder() const { return m_folder; }
    // Writes all of `data`; returns false (errno set) when the file system refuses.
    bool write(const void* data, size_t length);

    // Puts the new file in the target's place. With `expected`, first checks that
    // the target is still that file, unchanged, and refuses ("changed on disk") when
    // it is not, leaving the file that is there as it is.
    void commit(const std::optional<FileStamp>& expected);

    // The file `path` finally names, following every symbolic link (also one whose
    // target does not exist yet).
    static QString finalTarget(const QString& path);
    // Fails with a "read-only" message when `path`, whose finalTarget() is
    // `finalTarget`, names an existing file that may not be written.
    static void refuseReadOnly(const QString& path, const QString& finalTarget);
    // The cause of a failed system call in plain words, for "could not be saved".
    static QString causeOf(int error, const QString& folder);

private:
    [[noreturn]] void fail(const QString& cause);
    void discard();

    QString m_target;      // as the caller named it, for messages
    QString m_finalTarget; // the file replaced
    QString m_folder;
    int m_fd = -1;
    bool m_unnamed = false;
    QByteArray m_tempName; // of a named temporary file
    int m_slot = -1;
};

} // namespace padwell::builtin
