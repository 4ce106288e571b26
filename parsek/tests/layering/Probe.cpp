// Compiled by the layering tests against one folder library's include root:
// PROBE_HEADER names the header the folder tries to include.
#include PROBE_HEADER

int main() { return 0; }
