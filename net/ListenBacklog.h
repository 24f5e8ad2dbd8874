#pragma once
// The listen backlog: the platform's largest unless a build chooses another
// (the benchmark builds a copy with the historical 6 to compare).
#include "platform/Sockets.h"

#ifndef ORMUND_LISTEN_BACKLOG
#define ORMUND_LISTEN_BACKLOG SOMAXCONN
#endif

constexpr int LISTEN_BACKLOG = ORMUND_LISTEN_BACKLOG;
