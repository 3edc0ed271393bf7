#pragma once

// The child's environment: the runner's own block, passed on unchanged but for SYSTEMROOT.
// Parts of the system that a child loads read that variable (Winsock's start-up fails without
// it), so no child is started without the name. When the runner's own block lacks it there is
// no value to copy, and it is added empty rather than guessed, which would give the child a
// setting its parent never had.

#include <string>
#include <string_view>

// `inherited` is an environment block as the system hands it out: entries
// "NAME=value", each ended by a NUL, and one more NUL (which may be missing
// at the end of the view). The result has the same entries, code unit for
// code unit, and an empty SYSTEMROOT added when no variable of that name in
// any letter case exists.
std::wstring buildEnvironmentBlock(std::wstring_view inherited);
