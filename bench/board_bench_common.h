#pragma once
// What the board benchmarks share: synthetic strokes, and their main (a
// private home and an offscreen application).
#include <random>
#include <string>

#include "foundation/event43.h"

// A free pen stroke of slot 0 on page (NoteList name without its extension):
// `points` points 4 pixels apart, wandering up and down, placed at random on a
// W x H board and recorded as the pen records it.
TEventDetail *AddBenchStroke(std::mt19937 &rng, const std::string &page, int W, int H, int points, uint32_t colour);
