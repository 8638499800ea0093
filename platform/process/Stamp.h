/*
 * Appends a monotonic time and a label to a per-process file, doing nothing if it cannot be
 * opened.
 */
#pragma once
#include <time.h>
#include <unistd.h>
#include <cstdio>
inline void stamp(const char* what) {
    timespec ts; clock_gettime(CLOCK_MONOTONIC, &ts);
    char name[64]; snprintf(name, sizeof name, "/tmp/stamps/%d", int(getpid()));
    FILE* f = fopen(name, "a"); if (!f) return;
    fprintf(f, "%ld.%09ld %s\n", (long)ts.tv_sec, ts.tv_nsec, what); fclose(f);
}
