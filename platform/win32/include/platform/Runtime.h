#pragma once
// The C runtime's wide-character file, directory and environment calls.
#include <direct.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

namespace os {
using ::_wfopen;
using ::_wgetenv;
using ::_wmkdir;
}
