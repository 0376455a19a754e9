// Transitions: reveal a rectangle of the composite surface on the window step by step. Draw.target
// is the front surface while they run; the steps follow each other without waiting.
#pragma once

void TransitionShow(int x, int y, int w, int h);
void TransitionClose(int x, int y, int w, int h);  // closes in from the edges
void TransitionOpen(int x, int y, int w, int h);   // grows from the centre
void TransitionBlinds(int x, int y, int w, int h);
void TransitionStripsDown(int x, int y, int w, int h);
void TransitionStripsUp(int x, int y, int w, int h);
