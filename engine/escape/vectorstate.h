#pragma once

// Clears the upper halves of the vector registers on CPUs with AVX. Painting
// code can leave them dirty, and then every SSE instruction of the C
// library's exp/sin/cos pays a transition penalty (an order of magnitude).
void clearUpperVectorState();
