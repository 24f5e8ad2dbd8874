#pragma once
// Exports are listed in the .def files; they use the C calling convention.
#define LIBRARY_EXPORT extern "C"
#define LIBRARY_CALL __cdecl
