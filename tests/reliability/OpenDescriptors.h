#pragma once
// Entries of /proc/self/fd: every socket and file the process holds.
int openDescriptorCount();
