// DOS names: the 8.3 form, the short aliases that host names get, and DOS's
// field-wise wildcard matching. Pure functions over texts; the drive layer
// applies them to directory listings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace crv {

// True when the text is already a valid upper-case DOS name: 1-8 name
// characters, optionally a dot and 1-3 extension characters, all allowed
// in DOS names (CP437 bytes, no blanks, no "+=,;:<>[]|?*\/." inside), and
// not a device name. "." and ".." are not names.
bool isValid83(std::string_view name);

// The DOS device that a name stands for ("NUL" for nul or NUL.TXT), or "".
std::string deviceName(std::string_view name);

// A text (code page 437) upper-cased as DOS does it: a-z, and the accented
// small letters by the country table of the code page (\x82 "e acute" to
// \x90 "E acute", \x85 "a grave" to "A", which has no capital in 437).
std::string dosUpper(std::string_view text);

// A host name (UTF-8 bytes) as CP437 characters, upper-cased; characters
// that code page 437 lacks become "_".
std::string hostToCp437Upper(std::string_view host);

// A host name (UTF-8 bytes) as code page 437 text to show, its case kept;
// a character the code page lacks, or a byte that is no UTF-8, shows as "?".
std::string hostToCp437(std::string_view host);

// The 8.3 names of one directory's host names, in the order given (any
// order gives the same names). A name whose upper-case form is a valid 8.3
// name is listed under it, unless a case twin contests it; every other
// name gets up to four characters of its own, "~" and three characters of a
// hash of the host name (LONG~K3F.TXT). An alias depends only on its own
// host name: entries coming and going never move it to another file. Only
// when two names of the directory meet on one alias do both take the next
// level's (LON~2QX7, another hash), and the contested alias names neither;
// *contested tells whether that happened anywhere in the directory.
std::vector<std::string> makeAliases(const std::vector<std::string>& hostNames,
                                     bool* contested = nullptr);

// The alias a host name gets when no other entry contests it.
std::string naturalAlias(std::string_view host);

// Whether a host name's upper-case form is a valid 8.3 name, which it is
// listed under unless a case twin contests it; other names only ever get
// hashed aliases.
bool ownsItsName(std::string_view host);

// The hashed alias of a host name at one level: 1 is the natural one
// (LONG~K3F.TXT), 2 to kAliasLevels those of names that met on the level
// before (LON~2QX7). Forms of different levels never meet. A directory can
// keep its aliases in step with a new name by these rules alone: the name
// takes the first level whose alias no other name holds or met on; a name
// that held it moves on with it, and the alias is left to neither.
inline constexpr int kAliasLevels = 9;
std::string hashedAlias(std::string_view host, int level);

// A DOS name as DOS stores it: upper-cased, name cut to 8 and extension to 3
// characters. Used for names that do not exist yet.
std::string truncate83(std::string_view name);

// DOS's field-wise match: name and extension compared separately, "*" fills
// the rest of its field with "?", "?" matches any character or the end of
// the field. Both texts upper case.
bool wildMatch(std::string_view pattern, std::string_view name);
bool hasWildcards(std::string_view name);

// A name or pattern in DOS's fixed fields: 8 name and 3 extension characters,
// blank-padded, "*" spelt out as "?"s. wildMatch compares these.
std::string toFcb(std::string_view name);
bool fcbMatch(std::string_view fcb, std::string_view name);

}  // namespace crv
