/*
 * Finds the existing entry that a loosely written path means. The path is first tried with only
 * its separators changed; if that fails it is walked one component at a time, each looked up in
 * the listing of the folder resolved so far, so wrong case can be corrected at any depth. Listings
 * stay in a shared cache until invalidated, or until a relative path is walked after the working
 * directory changed.
 */
#include "platform/PathResolver.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace ph {

namespace {

string asciiLower(const string& s)
{
    string r(s);
    for (char& ch : r)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return r;
}

// A folder that cannot be opened is cached too, with no names, so it is not tried again until the
// cache is cleared.
struct Listing {
    bool readable = false;
    std::unordered_set<string> names;
    std::unordered_map<string, string> byLowerName;  // the first name in sorted order wins
};

struct PathCache {
    std::unordered_map<string, std::unique_ptr<Listing>> listings;
    string workingDirectory;  // relative folders in the cache belong to this one
};

PathCache& cache()
{
    static PathCache theCache;
    return theCache;
}

string currentDirectory()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? string(buffer) : string();
}

const Listing& listing(const string& folder)
{
    auto& listings = cache().listings;
    auto it = listings.find(folder);
    if (it != listings.end())
        return *it->second;
    auto entry = std::make_unique<Listing>();
    // An empty key is the start of a relative path and means the current directory.
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        entry->readable = true;
        std::vector<string> names;
        while (dirent* e = ::readdir(dir)) {
            string name(e->d_name);
            if (name != "." && name != "..")
                names.push_back(std::move(name));
        }
        ::closedir(dir);
        // readdir promises no order, so sorting makes the choice repeatable: of DATA and Data,
        // DATA comes first and emplace ignores the later one.
        std::sort(names.begin(), names.end());
        for (const string& name : names) {
            entry->byLowerName.emplace(asciiLower(name), name);
            entry->names.insert(name);
        }
    }
    return *listings.emplace(folder, std::move(entry)).first->second;
}

}  // namespace

string resolvePath(const string& path)
{
    string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty())
        return p;
    struct stat st;
    if (::stat(p.c_str(), &st) == 0)
        return p;

    const bool absolute = p[0] == '/';
    if (!absolute) {
        PathCache& c = cache();
        const string cwd = currentDirectory();
        // After a change of directory the same relative key names another folder, so the cached
        // listings are dropped.
        if (cwd != c.workingDirectory) {
            c.listings.clear();
            c.workingDirectory = cwd;
        }
    }

    string resolved;
    std::size_t i = 0;
    while (i < p.size() && p[i] == '/')
        resolved += p[i++];
    // For Data/MAP.txt with data/map.txt on disk, the first pass lists the current folder and
    // gives data/, the second lists data/ and gives data/map.txt.
    while (i < p.size()) {
        std::size_t end = p.find('/', i);
        if (end == string::npos)
            end = p.size();
        const string component = p.substr(i, end - i);
        string chosen = component;
        // These two are left out of the listings, so they pass through as written.
        if (component != "." && component != "..") {
            const Listing& dir = listing(resolved);
            if (!dir.names.count(component)) {
                auto match = dir.byLowerName.find(asciiLower(component));
                if (match == dir.byLowerName.end())
                    return resolved + p.substr(i);  // not there: the rest as given
                chosen = match->second;
            }
        }
        resolved += chosen;
        // Keep the separators as written.
        while (end < p.size() && p[end] == '/')
            resolved += p[end++];
        i = end;
    }
    return resolved;
}

void invalidatePathCache()
{
    cache().listings.clear();
}

string programFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    // readlink adds no terminating null, so the string is built from the returned length.
    const string exe(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    if (slash == string::npos)
        return ".";
    // /opt/game/run gives /opt/game, while /run gives / rather than an empty string.
    return slash == 0 ? string("/") : exe.substr(0, slash);
}

}  // namespace ph
