// Sorting demonstrations: the pixels of a picture are scattered by a random
// permutation and a sorting algorithm puts the permutation back in order, the picture
// being redrawn at intervals. When the sort ends the picture is exactly as before.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <functional>

#include "operations.h"

// Called by the algorithms to show one frame at the given fraction of the meter.
using SortFrame = std::function<void(double fraction)>;

void quick_sort(int *a, int lo, int hi, const SortFrame &frame);
void fast_quick_sort(int *a, int lo, int hi, const SortFrame &frame);
void heap_sort_down(int *a, int k, int n);
// The first gap of Shell Sort over n entries: the largest of 1, 4, 13, 40, ... (each
// three times the last plus one) whose successor is below n, or 1.
int shell_sort_first_gap(int n);

// Runs the algorithm of that name over a[0 .. n - 1]; false for an unknown name.
bool sort_run_algorithm(const char *name, int *a, int n, const SortFrame &frame);

// Runs the demonstration of that name on `pixbuf`: scatter, sort with frames drawn
// through the context, and leave the picture as it was. Logs the memory failures and
// unknown names; returns false for them.
bool sort_demonstrate(const char *name, GdkPixbuf *pixbuf, OperationContext *ctx);

// The demonstrations, for the registry.
extern const OperationTable sort_operation_table;
