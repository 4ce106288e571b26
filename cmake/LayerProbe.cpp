// Compiled by the layer probe tests (cmake/Layers.cmake) with one library's
// include flags: PROBE_HEADER names the header that library tries to include.
#include PROBE_HEADER

int main() { return 0; }
