// TList, TStringList and the file helpers behind them.
#include "platform/classes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include "classes_internal.h"
#include "platform/files.h"
#include "platform/scope_exit.h"

namespace platform_internal {

std::string HostPath(const std::string& path) { return MapPath(path); }

namespace {

std::string OsError(int err) { return std::strerror(err); }

// The file that os finally names, following symbolic links (a dangling one too, so that
// the file is made where it points); false with errno set when a link cannot be read.
bool FollowLinks(std::string& os) {
    // At most 40 hops, so a cycle of links ends with ELOOP instead of looping forever.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // Stops at the first name that is not a link. A name that does not exist also stops here
        // (lstat fails), so a dangling link's final target is returned as success and the file is
        // then created there.
        if (::lstat(os.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        // A link's st_size is the length of its contents. One spare byte lets the loop tell a
        // complete read from a cut one. For example, size 10 gives a buffer of 11: a result of 10
        // is complete, while 11 fills the buffer, so it grows to 22 and is read again.
        std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
        ssize_t n;
        while ((n = ::readlink(os.c_str(), link.data(), link.size())) >= static_cast<ssize_t>(link.size()))
            link.resize(link.size() * 2);
        // A failed readlink keeps its own errno. An empty result is reported as ENOENT.
        if (n <= 0) {
            if (n == 0) errno = ENOENT;
            return false;
        }
        link.resize(static_cast<size_t>(n));
        // A relative link is resolved against the folder holding the link: 'data.txt' read from
        // '/a/b/file' becomes '/a/b/data.txt'. A name without a slash keeps the bare target,
        // relative to the working folder as the link itself was.
        if (link[0] != '/') {
            size_t slash = os.rfind('/');
            if (slash != std::string::npos) link = os.substr(0, slash + 1) + link;
        }
        os = std::move(link);
    }
    errno = ELOOP;
    return false;
}

}  // namespace

namespace {

// The whole file into a buffer: sized to the file first, so a regular file takes one read
// and no copy; a file that grows meanwhile, or reports no size, is read to its end.
template <class Buffer> bool ReadFileInto(const std::string& path, Buffer& bytes) {
    // O_CLOEXEC keeps the descriptor out of processes started while it is open.
    int fd = ::open(HostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The closer restores errno after close, so a caller's OsError(errno) reports the call that
    // failed, not the close.
    auto closer = MakeScopeExit([fd] {
        int err = errno;
        ::close(fd);
        errno = err;
    });
    struct stat st {};
    // A folder can be opened read-only but not read as a file, so it is refused with EISDIR before
    // any buffer is made.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    Buffer out;
    size_t have = 0;
    // One byte beyond the reported size, so a file of exactly that size ends with a zero read into
    // the spare room instead of a doubling. Size 1000 gives room 1001: the first read returns 1000
    // and the next returns 0. A file reporting no size starts at 64 KiB.
    size_t room = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536;
    try {
        out.resize(room);
        for (;;) {
            // A full buffer means the file grew or gave no size, so room doubles, for example
            // 65536 to 131072.
            if (have == room) out.resize(room *= 2);
            ssize_t n = ::read(fd, out.data() + have, room - have);
            if (n < 0) {
                // A read interrupted by a signal is retried. Any other error ends with false and
                // the read's errno.
                if (errno == EINTR) continue;
                return false;
            }
            if (n == 0) break;
            have += static_cast<size_t>(n);
        }
    } catch (const std::exception&) {
        errno = ENOMEM;
        return false;
    }
    // Trims the spare room down to the bytes actually read.
    out.resize(have);
    // The caller's buffer is replaced only on success. Each failure path above returns before
    // this, leaving it as it was.
    bytes = std::move(out);
    return true;
}

}  // namespace

// Returns false with errno set, leaving bytes untouched, so the caller can decide what to do
// without catching an exception.
bool TryReadWholeFile(const std::string& path, std::string& bytes) { return ReadFileInto(path, bytes); }

std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    // errno still holds the failing call's error here, because ReadFileInto's closer restores it
    // after close.
    if (!TryReadWholeFile(path, bytes))
        throw EFOpenError("Cannot open file \"" + path + "\". " + OsError(errno));
    return bytes;
}

// Fills the caller's byte buffer type directly through the same template, instead of a
// std::string. Throws EFOpenError on failure like ReadWholeFile.
void ReadWholeFileInto(const std::string& path, platform_detail::Bytes& bytes) {
    if (!ReadFileInto(path, bytes)) throw EFOpenError("Cannot open file \"" + path + "\". " + OsError(errno));
}

// The bytes go to a temporary file that Commit renames over path. If WriteBuffer or Commit throws,
// the stream's destructor removes the temporary and the old file stays as it was.
void ReplaceFile(const std::string& path, std::string_view bytes) {
    TReplacingFileStream file(path);
    file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    file.Commit();
}

}  // namespace platform_internal

// ---- TReplacingFileStream -------------------------------------------------------------

namespace {

// The process id of a temporary file's name "<target>.~<pid>-<serial>-<ns>", with the
// target's name; 0 for any other name.
pid_t TemporaryOf(const std::string& name, std::string& target) {
    // The last '.~' separates the target from the suffix. A name starting with '.~' has no target
    // and is refused.
    size_t mark = name.rfind(".~");
    if (mark == std::string::npos || mark == 0) return 0;
    int dashes = 0;
    bool digit = false;
    // The suffix must be three runs of digits joined by exactly two dashes. '12-0-999' passes,
    // while '12-0', '12--0', '12-0-' and '12-a-3' all give 0.
    for (size_t i = mark + 2; i < name.size(); ++i) {
        char c = name[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '-' && digit && dashes < 2) {
            ++dashes;
            digit = false;
        } else {
            return 0;
        }
    }
    if (dashes != 2 || !digit) return 0;
    // strtol stops at the first dash, so only the first run is read.
    // 'report.txt.~4321-7-123456789' gives pid 4321 and target 'report.txt'. Values above
    // INT32_MAX are refused before the cast to pid_t.
    long pid = std::strtol(name.c_str() + mark + 2, nullptr, 10);
    if (pid <= 0 || pid > INT32_MAX) return 0;
    target = name.substr(0, mark);
    return static_cast<pid_t>(pid);
}

// Removes the temporary files a killed writer left beside the target. Each folder is
// listed once per process: the temporaries found there wait, by target, for the next write
// of their target.
void RemoveStaleTemporaries(const std::string& target) {
    // Both are shared by every stream in the process. The mutex serialises access to the cache
    // when streams are constructed on several threads.
    static std::mutex lock;
    // Maps folder to target name to the temporaries (file name, pid) found for that target in the
    // folder's single listing.
    static std::map<std::string, std::map<std::string, std::vector<std::pair<std::string, pid_t>>>> folders;
    const size_t slash = target.rfind('/');
    // The folder keeps its trailing slash so that file names can be appended to it. A bare name
    // uses '.', and its temporaries are then unlinked by name alone.
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::lock_guard<std::mutex> hold(lock);
    // try_emplace reports whether the folder is new, and only a new folder is listed. A folder
    // that cannot be opened is recorded empty and is not tried again.
    auto [it, fresh] = folders.try_emplace(folder);
    if (fresh) {
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string of;
                if (pid_t pid = TemporaryOf(e->d_name, of)) it->second[of].emplace_back(e->d_name, pid);
            }
            ::closedir(d);
        }
    }
    auto found = it->second.find(name);
    if (found == it->second.end()) return;
    // kill with signal 0 only checks that the process exists. ESRCH means the writer is gone, so
    // its temporary is removed. Any other outcome keeps the file, since that writer may still be
    // running.
    for (const auto& [file, pid] : found->second)
        if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink((folder == "." ? file : folder + file).c_str());
    // The entry is dropped after one pass, so the temporaries of each target are checked at most
    // once per process.
    it->second.erase(found);
}

}  // namespace

TReplacingFileStream::TReplacingFileStream(const std::string& path) : path_(path) {
    // A symbolic link stays: the file it points to is replaced.
    target_ = platform_internal::HostPath(path);
    // Fail throws, so a link that cannot be followed stops construction before any temporary
    // exists.
    if (!platform_internal::FollowLinks(target_)) Fail(errno);
    // Clears what killed writers left for this target before a new temporary is added beside it.
    RemoveStaleTemporaries(target_);
    // The temporary file is made with the usual permissions (the umask applies as it is
    // made); a replaced file's permissions are then copied onto it.
    static std::atomic<unsigned> serial{0};
    // The name joins the pid, a process-wide serial and the clock's nanoseconds. O_EXCL refuses an
    // existing name, and EEXIST retries with the next serial. After 101 opens (attempts 0 to 100),
    // Fail throws.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        struct timespec ts {};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        tmp_ = target_ + ".~" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "-" +
               std::to_string(ts.tv_nsec);
        // Mode 0666 is reduced by the umask when the file is made.
        fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) Fail(errno);
    }
    struct stat st {};
    // Only when a target already exists: its permission bits, including the setuid, setgid and
    // sticky bits kept by 07777, go onto the temporary so the rename keeps them. Drop removes the
    // temporary before throwing.
    if (::stat(target_.c_str(), &st) == 0 && ::fchmod(fd_, st.st_mode & 07777) != 0) Drop(errno);
}

// Without Commit the temporary is removed and the target is left untouched. After Drop, tmp_ is
// empty, so nothing is unlinked a second time.
TReplacingFileStream::~TReplacingFileStream() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !tmp_.empty()) ::unlink(tmp_.c_str());
}

// The message names the path the caller gave, not the resolved target.
void TReplacingFileStream::Fail(int err) {
    throw EFCreateError("Cannot create file \"" + path_ + "\". " + platform_internal::OsError(err));
}

// fd_ is set to -1 and tmp_ is cleared before throwing. Later Write or Commit calls then throw
// EWriteError, and the destructor has nothing left to remove.
void TReplacingFileStream::Drop(int err) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(tmp_.c_str());
    tmp_.clear();
    Fail(err);
}

// The stream only writes, so a read returns no bytes.
int64_t TReplacingFileStream::Read(void*, int64_t) { return 0; }

namespace {
// Writers such as libpng and Cairo's PDF hand over many small pieces.
constexpr size_t kReplacingBuffer = 64 * 1024;
// Pieces of 16 KiB or more skip pending_. Smaller ones gather in pending_ up to kReplacingBuffer
// before one write.
constexpr size_t kLargePiece = 16 * 1024;
}  // namespace

// write may accept fewer bytes than asked, so this loops until all count bytes are in the file.
void TReplacingFileStream::Put(const char* p, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            // Drop throws, so a negative n never reaches done.
            Drop(errno);
        }
        done += n;
    }
}

// Empties pending_ into the file. With nothing pending, no write is made.
void TReplacingFileStream::Flush() {
    if (pending_.empty()) return;
    Put(pending_.data(), static_cast<int64_t>(pending_.size()));
    pending_.clear();
}

int64_t TReplacingFileStream::Write(const void* buffer, int64_t count) {
    // After Drop fd_ is -1, and after Commit committed_ is set, so any further write throws.
    if (fd_ < 0 || committed_) throw EWriteError("Stream write error");
    if (count <= 0) return 0;
    const auto* p = static_cast<const char*>(buffer);
    const auto n = static_cast<size_t>(count);
    // Pending small pieces are flushed before a large one, so bytes reach the file in the order
    // they were given.
    if (n >= kLargePiece) {
        // Large pieces (a model writer's whole buffer) go straight to the file.
        Flush();
        Put(p, count);
    } else {
        // Flushes when this piece would overflow the buffer. With 60000 bytes pending and 8000
        // more, 68000 > 65536, so the 60000 are written and the 8000 start a new buffer.
        if (pending_.size() + n > kReplacingBuffer) Flush();
        // pending_ is reserved to full size, and clear() in Flush keeps that capacity, so the
        // inserts that follow do not reallocate.
        pending_.reserve(kReplacingBuffer);
        pending_.insert(pending_.end(), p, p + count);
    }
    // Counts every byte accepted, whether buffered or written. Seek and SetSize treat this count
    // as both position and size.
    size_ += count;
    return count;
}

int64_t TReplacingFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    // Written in one pass: only the present position can be asked for.
    int64_t base = origin == soBeginning ? 0 : size_;
    // With 500 bytes written, Seek(0, soCurrent) and Seek(500, soBeginning) return 500, while
    // Seek(0, soBeginning) throws.
    if (base + offset != size_) throw EStreamError("Stream seek error");
    return size_;
}

void TReplacingFileStream::SetSize(int64_t size) {
    // Only the present size is accepted, and it changes nothing.
    if (size != size_) throw EStreamError("Stream size cannot be changed");
}

void TReplacingFileStream::Commit() {
    if (fd_ < 0 || committed_) throw EWriteError("Stream write error");
    // Flushed before fsync, so the buffered tail is included in what reaches the disk.
    Flush();
    // On the disk before the name: a power loss leaves the old file or the whole new one.
    if (::fsync(fd_) != 0) Drop(errno);
    // close can report delayed write errors, so its result is checked. fd_ is cleared first so
    // that Drop does not close the descriptor again.
    int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) Drop(errno);
    // The temporary sits in the target's own folder, so rename replaces the target in one step.
    // Readers see either the old file or the new one.
    if (::rename(tmp_.c_str(), target_.c_str()) != 0) Drop(errno);
    // Set before the folder sync, which is best effort: its failures are ignored because the
    // replacement already stands.
    committed_ = true;
    // And the new name itself on the disk.
    const size_t slash = target_.rfind('/');
    // The parent folder of target_: '/a/b/f' gives '/a/b', '/f' gives '/', and 'f' gives '.'.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

namespace {

[[noreturn]] void ListIndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

[[noreturn]] void SortedListError() {
    throw EListError("Operation not allowed on sorted string list");
}

}  // namespace

// ---- TList -------------------------------------------------------------------------

void TList::CheckIndex(int index, int count) const {
    // Valid indices run from 0 to count-1. Insert passes Count()+1 so that index Count() can
    // append.
    if (index < 0 || index >= count) ListIndexError(index);
}

void* TList::Get(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<size_t>(index)];
}

void TList::Put(int index, void* item) {
    CheckIndex(index, Count());
    items_[static_cast<size_t>(index)] = item;
}

int TList::Add(void* item) {
    items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    CheckIndex(index, Count() + 1);
    items_.insert(static_cast<size_t>(index), item);
}

void TList::Delete(int index) {
    CheckIndex(index, Count());
    items_.erase(static_cast<size_t>(index));
}

// Removes only the first item equal to the pointer and returns its former index, or -1 when it is
// absent.
int TList::Remove(void* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

// Compares pointer values with a linear scan and returns the first match.
int TList::IndexOf(void* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Clear() { items_.clear(); }

void TList::Exchange(int i, int j) {
    CheckIndex(i, Count());
    CheckIndex(j, Count());
    std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
}

// ---- TStringList -------------------------------------------------------------------

void TStringList::CheckIndex(int index, int count) const {
    if (index < 0 || index >= count) ListIndexError(index);
}

const std::string& TStringList::Strings(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<size_t>(index)].s;
}

// Refused on a sorted list, because a new string could break the order that FindSorted relies on.
void TStringList::Put(int index, const std::string& s) {
    if (sorted_) SortedListError();
    CheckIndex(index, Count());
    items_[static_cast<size_t>(index)].s = s;
}

void* TStringList::Objects(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<size_t>(index)].object;
}

// Allowed on a sorted list, since objects play no part in the order.
void TStringList::PutObject(int index, void* object) {
    CheckIndex(index, Count());
    items_[static_cast<size_t>(index)].object = object;
}

// Binary search by AnsiCompareText. For items a, c, e and s = 'd': mid 1 ('c' is below) sets lo to
// 2, then mid 2 ('e' is not) sets hi to 2. The result is 2 with found false.
int TStringList::FindSorted(std::string_view s, bool& found) const {
    // First position whose string is not below s.
    int lo = 0, hi = Count();
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (AnsiCompareText(items_[static_cast<size_t>(mid)].s, s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo can equal Count() when every string is below s, so it is checked before indexing.
    found = lo < Count() && AnsiCompareText(items_[static_cast<size_t>(lo)].s, s) == 0;
    return lo;
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

// Unsorted lists append. Sorted lists insert at the FindSorted position, which keeps the order.
int TStringList::AddObject(const std::string& s, void* object) {
    if (!sorted_) {
        items_.push_back({s, object});
        return Count() - 1;
    }
    bool found = false;
    int at = FindSorted(s, found);
    // A string that compares equal to an existing one is not added. The existing index is returned
    // and the new object is not stored.
    if (found) return at;
    items_.insert(items_.begin() + at, Item{s, object});
    return at;
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, void* object) {
    // A position given by the caller could break the order, so insertion is refused on a sorted
    // list.
    if (sorted_) SortedListError();
    CheckIndex(index, Count() + 1);
    items_.insert(items_.begin() + index, Item{s, object});
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

void TStringList::Exchange(int i, int j) {
    CheckIndex(i, Count());
    CheckIndex(j, Count());
    std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
}

// Uses the binary search when sorted and a linear scan otherwise. Both match by AnsiCompareText
// and return -1 when nothing matches.
int TStringList::IndexOf(std::string_view s) const {
    if (sorted_) {
        bool found = false;
        int at = FindSorted(s, found);
        return found ? at : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (AnsiCompareText(items_[static_cast<size_t>(i)].s, s) == 0) return i;
    return -1;
}

// The text before the first '=': 'Width=10' gives 'Width'. A line without '=' has an empty name.
std::string TStringList::Names(int index) const {
    const std::string& s = Strings(index);
    size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

// Finds the first line whose part before '=' matches name. Lines without '=' never match.
int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[static_cast<size_t>(i)].s;
        size_t eq = s.find('=');
        if (eq != std::string::npos && AnsiCompareText(std::string_view(s).substr(0, eq), name) == 0)
            return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    int i = IndexOfName(name);
    if (i < 0) return {};
    const std::string& s = items_[static_cast<size_t>(i)].s;
    // The line found has an '=', so the text after the first one is returned: 'a=b=c' gives 'b=c'.
    return s.substr(s.find('=') + 1);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    int i = IndexOfName(name);
    // An empty value deletes the line instead of storing 'name='.
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    std::string line = std::string(name) + "=" + std::string(value);
    if (i < 0) {
        Add(line);
    } else if (sorted_) {
        void* object = items_[static_cast<size_t>(i)].object;
        Delete(i);
        AddObject(line, object);
    } else {
        Put(i, line);
    }
}

// Stable, so lines that compare equal keep their relative order.
void TStringList::Sort() {
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return AnsiCompareText(a.s, b.s) < 0;
    });
}

void TStringList::SetSorted(bool sorted) {
    // Sorts only when turning sorting on. Turning it off keeps the present order.
    if (sorted && !sorted_) Sort();
    sorted_ = sorted;
}

// Each line ends with CR LF, the last one included. An empty list gives an empty string.
std::string TStringList::Text() const {
    std::string out;
    for (const Item& it : items_) {
        out += it.s;
        out += "\r\n";
    }
    return out;
}

// CR, LF or CR LF each end one line: 'a\r\nb\nc' gives a, b and c. A final break adds no empty
// line, but 'a\n\nb' keeps the empty middle line.
void TStringList::SetText(std::string_view text) {
    Clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        Add(std::string(text.substr(start, i - start)));
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
    }
}

// Replaces the whole list. A file that cannot be read throws EFOpenError and leaves the list as it
// was.
void TStringList::LoadFromFile(const std::string& path) {
    SetText(platform_internal::ReadWholeFile(path));
}

void TStringList::SaveToFile(const std::string& path) const {
    // Written through a temporary file, so a failed save leaves the old file in place.
    platform_internal::ReplaceFile(path, Text());
}

void TStringList::LoadFromStream(TStream& stream) {
    // Reads from the present position to the end. A short read shrinks bytes to what actually
    // came.
    int64_t n = stream.Size() - stream.Position();
    std::string bytes;
    if (n > 0) {
        bytes.resize(static_cast<size_t>(n));
        bytes.resize(static_cast<size_t>(stream.Read(bytes.data(), n)));
    }
    SetText(bytes);
}

void TStringList::SaveToStream(TStream& stream) const {
    // Every line gets CR LF, as Text builds it.
    std::string t = Text();
    stream.WriteBuffer(t.data(), static_cast<int64_t>(t.size()));
}
