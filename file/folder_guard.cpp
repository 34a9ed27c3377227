#include "folder_guard.h"

#include <cctype>
#include <vector>

namespace kqfile {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveDesignator(const std::string& text) {
    return text.size() == 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

bool EqualsNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// The non-empty components of a path, split at either separator.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (IsSeparator(c)) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// How many leading components form the root the path hangs from, or 0 when the
// absolute path has a form this guard does not know.
size_t RootComponents(const std::string& full, const std::vector<std::string>& parts) {
    if (parts.empty()) return 0;
    const bool doubleSeparator = full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1]);
    if (doubleSeparator) {
        // \\?\ and \\.\ device paths: \\?\UNC\server\share, \\?\GLOBALROOT\Device\X,
        // or a volume such as \\?\C: or \\?\Volume{...}.
        if (parts[0] == "?" || parts[0] == ".") {
            if (parts.size() < 2) return 0;
            if (EqualsNoCase(parts[1], "UNC")) return 4;
            if (EqualsNoCase(parts[1], "GLOBALROOT")) return 4;
            return 2;
        }
        return 2;  // \\server\share
    }
    if (IsDriveDesignator(parts[0]) && full.size() >= 2 && full[1] == ':') return 1;  // C:\...
    return 0;
}

// 0, 1, or 2 for two or more: a drive path, a rooted path, a share or device path.
int LeadingSeparators(const std::string& path) {
    int count = 0;
    while (count < 2 && count < static_cast<int>(path.size()) && IsSeparator(path[count])) ++count;
    return count;
}

}  // namespace

bool FolderDeleteRefused(const std::string& parameter, const std::string& fullPath) {
    if (parameter.empty() || IsDriveDesignator(parameter)) return true;
    const std::vector<std::string> parts = Components(fullPath);
    const size_t root = RootComponents(fullPath, parts);
    if (root == 0 || parts.size() <= root) return true;
    // Every component but the "?" or "." of a device prefix must be a plain name.
    const bool device = fullPath.size() >= 2 && IsSeparator(fullPath[0]) && IsSeparator(fullPath[1]) &&
                        (parts[0] == "?" || parts[0] == ".");
    for (size_t i = device ? 1 : 0; i < parts.size(); ++i)
        if (parts[i] == "." || parts[i] == "..") return true;
    return false;
}

std::string WithoutTrailingSeparators(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && IsSeparator(path[end - 1])) --end;
    if (end == 2 && path[1] == ':' && path.size() > 2) ++end;  // "C:\" stays a root
    return path.substr(0, end);
}

bool IsSameOrInside(const std::string& path, const std::string& folder) {
    const std::vector<std::string> inner = Components(path);
    const std::vector<std::string> outer = Components(folder);
    if (outer.empty() || inner.size() < outer.size()) return false;
    if (LeadingSeparators(path) != LeadingSeparators(folder)) return false;  // "\\server\x" is not "\server\x"
    for (size_t i = 0; i < outer.size(); ++i)
        if (!EqualsNoCase(inner[i], outer[i].c_str())) return false;
    return true;
}

bool IsPlainEntryName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find_first_of(u"\\/") == std::u16string::npos;
}

}  // namespace kqfile
