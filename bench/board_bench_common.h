#pragma once
// What the board benchmarks share: the 1920 x 1080 board, synthetic strokes,
// and their main (a private home and an offscreen application).
#include <random>
#include <string>
#include <vector>

#include "foundation/event43.h"

class TfrmCanvas;

// A 1920 x 1080 board with a new document and its bitmaps, not shown.
TfrmCanvas *NewBenchBoard();

// A free pen stroke of slot 0 on page (NoteList name without its extension):
// `points` points 4 pixels apart, wandering up and down, placed at random on a
// W x H board and recorded as the pen records it.
TEventDetail *AddBenchStroke(std::mt19937 &rng, const std::string &page, int W, int H, int points, uint32_t colour);

// A handwriting-sized stroke of slot 0: 40 points 1 or 2 pixels apart (about
// 60 px across), wandering up and down, with its frame corners.
void AddHandwritingStroke(std::mt19937 &rng, const std::string &page, int W, int H);
// n such strokes on the board's first page, from the same seed every time.
void AddHandwritingPage(TfrmCanvas *c, int n);

// n strokes of 100 points on the board's first page in colour, from the same
// seed every time; returns them in order.
std::vector<TEventDetail *> AddBenchStrokes(TfrmCanvas *c, int n, uint32_t colour = 0x0000FF);
