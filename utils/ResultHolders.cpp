/*
 * Storage behind the exports' results; the holders start null or zeroed.
 */
#include "ResultHolders.h"

WCHAR* wcharString = nullptr;
char returnBuffer[41];
char* displayBoundsListString = nullptr;

const WCHAR emptyWideText[1] = {0};
const char emptyText[1] = {0};
