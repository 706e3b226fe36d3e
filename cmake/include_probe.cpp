// One include, compiled against one kit's include folders alone (see the
// include probes in tests/CMakeLists.txt): whether it is found shows whether a
// target that links only that kit reaches the header.
#include NUBRA_PROBE_HEADER

int nubraIncludeProbe() { return 0; }
