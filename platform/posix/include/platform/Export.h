#pragma once
// Everything else of ours stays hidden; exports are named here.
#define LIBRARY_EXPORT extern "C" __attribute__((visibility("default")))
#define LIBRARY_CALL
