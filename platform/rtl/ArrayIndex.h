#pragma once
// The index check of the records' dynamic arrays.

// ERangeError "Indeks %d poza zakresem tablicy (0..%d)." when AIndex lies outside 0..AHighIndex.
void CheckArrayIndex(int AIndex, int AHighIndex);
