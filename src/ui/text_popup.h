// Read-only text windows: the centred text popup (notes) and the key reference.
#pragma once

// A centred window of rows x columns showing text (CP437, lines separated by
// LF; CR ignored) until Esc. Arrows, PgUp, PgDn, Home, End scroll.
void ShowTextPopup(const char* text, int rows, int columns, const char* title);

// The key reference screen: shown until any key.
void ShowKeyReference();
