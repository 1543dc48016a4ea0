/*
 * Writes desktop menu entries under the data home's "applications" folder. A group becomes a
 * subfolder holding a ".directory" file, and an item becomes a ".desktop" file. ProgramManager
 * takes either direct CreateGroup/AddItem calls or macro text through Execute; both paths record
 * the macro and end in MakeGroup/MakeItem. Order matters: MakeGroup sets group_, so every later
 * item lands in the last group made, and items made before any group go into root_. When no home
 * folder can be found, root_ stays empty and every make fails.
 */
#include "setup/program_groups.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/classes.h"
#include "platform/files.h"
#include "platform/sysutils.h"
#include "setup/string_routines.h"

namespace setup {

namespace {

// A group or entry name usable as one file name.
bool IsEntryFileName(const std::string& name) {
    // Rejects "", ".", ".." and anything holding a slash or backslash, so the name stays one level
    // under its folder. For example, "a/b" fails.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// A desktop-entry string value: UTF-8, with the escapes desktop entries define.
std::string EntryValue(const std::string& text1250) {
    std::string out;
    // Converts to UTF-8 first, then escapes. A tab becomes the two characters "\t", so the value
    // stays on its one line.
    for (char c : ToUtf8(text1250)) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out;
}

// An Exec argument: quoted when it holds reserved characters, '%' doubled.
std::string ExecArgument(const std::string& utf8) {
    std::string quoted, plain;
    // An empty argument is quoted, giving "", so it still counts as an argument.
    bool needQuotes = utf8.empty();
    for (char c : utf8) {
        // '%' is doubled in both forms because Exec field codes begin with '%'.
        if (c == '%') { plain += "%%"; quoted += "%%"; continue; }
        // One such character quotes the whole argument. For example, "/opt/my app" comes out as
        // "/opt/my app" wrapped in double quotes.
        if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) needQuotes = true;
        // Inside double quotes, only these four characters get a backslash. For example, a$b
        // becomes "a\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        plain += c;
    }
    return needQuotes ? "\"" + quoted + "\"" : plain;
}

// Through a temporary file of its own beside the entry (never a name planted there).
bool WriteEntry(const std::string& path, const std::string& text) {
    // Any exception from opening, writing or committing turns into false, so callers count a
    // failed entry instead of unwinding.
    try {
        TReplacingFileStream out(FromOsName(path));
        out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
        out.Commit();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// The user's home folder from the password database; empty without an entry.
std::string HomeOfUser() {
    // sysconf can give -1 when there is no limit; 16384 bytes is then used.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // Any error, a missing entry or a null home field all give an empty string.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

}  // namespace

// XDG_DATA_HOME is used only when it is absolute. Otherwise HOME is used if absolute, otherwise
// the password database. HOME="relative" falls through to the database.
std::string XdgDataHome() {
    const char* x = std::getenv("XDG_DATA_HOME");
    if (x && *x == '/') return x;
    const char* env = std::getenv("HOME");
    std::string home = env && *env == '/' ? env : HomeOfUser();
    if (home.empty() || home.front() != '/') return {};
    return home + "/.local/share";
}

ProgramManager::ProgramManager() {
    std::string data = XdgDataHome();
    // root_ stays empty without a home, and MakeGroup/MakeItem then return false.
    if (!data.empty()) root_ = data + "/applications";
}

bool ProgramManager::CreateGroup(const std::string& name) {
    // The macro is recorded before the attempt, so Macros() lists it even when the group fails.
    macros_.push_back("[CreateGroup(\"" + name + "\")]");
    return MakeGroup(name);
}

bool ProgramManager::AddItem(const std::string& command, const std::string& title, const std::string& icon,
                             const std::string& work) {
    // The three zero fields give the seven fields that Execute's AddItem branch requires.
    macros_.push_back("[AddItem(" + command + ", " + title + ", " + icon + ",0,0,0," + work + ")]");
    return MakeItem(command, title, icon, work);
}

bool ProgramManager::Execute(const std::string& macro) {
    macros_.push_back(macro);
    std::string m = BezVnejsichMezer(macro);
    // Text not shaped as "[...]" is recorded and reported as success without doing anything. The
    // same goes for unknown commands below.
    if (m.size() < 4 || m.front() != '[' || m.back() != ']') return true;
    m = m.substr(1, m.size() - 2);
    size_t open = m.find('(');
    if (open == std::string::npos || m.back() != ')') return true;
    std::string command = BezVnejsichMezer(m.substr(0, open));
    // For example, [CreateGroup("G")] gives command "CreateGroup" and args "G" in quotes.
    std::string args = m.substr(open + 1, m.size() - open - 2);
    if (AnsiSameText(command, "CreateGroup")) {
        std::string name = BezVnejsichMezer(args);
        // Quotes are stripped only when both ends have one.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        return MakeGroup(name);
    }
    if (AnsiSameText(command, "AddItem")) {
        std::vector<std::string> f = SplitFields(args);
        // The first three fields and the last are used. The middle fields of the seven are
        // ignored.
        return f.size() >= 7 && MakeItem(f[0], f[1], f[2], f.back());
    }
    return true;
}

bool ProgramManager::MakeGroup(const std::string& name) {
    if (!IsEntryFileName(name) || root_.empty()) return false;
    std::string folder = root_ + "/" + ToUtf8(name);
    if (!ForceDirectories(FromOsName(folder))) return false;
    // group_ is set before .directory is written, so later items go here even if that write fails.
    group_ = folder;
    return WriteEntry(folder + "/.directory",
                      "[Desktop Entry]\nType=Directory\nName=" + EntryValue(name) + "\n");
}

bool ProgramManager::MakeItem(const std::string& command, const std::string& title, const std::string& icon,
                              const std::string& work) {
    if (!IsEntryFileName(title) || root_.empty()) return false;
    // ForceDirectories is repeated because an item may come before any group, straight into root_.
    std::string folder = group_.empty() ? root_ : group_;
    if (!ForceDirectories(FromOsName(folder))) return false;
    std::string text = "[Desktop Entry]\nType=Application\nName=" + EntryValue(title) +
                       "\nExec=" + ExecArgument(MapPath(command)) +
                       "\nIcon=" + EntryValue(FromOsName(MapPath(icon))) +
                       "\nPath=" + EntryValue(FromOsName(MapPath(RemoveBackSlash(work)))) + "\n";
    // The file name is the title plus ".desktop", for example "Ukázka.desktop".
    return WriteEntry(folder + "/" + ToUtf8(title) + ".desktop", text);
}

}  // namespace setup

