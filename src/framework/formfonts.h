// The window fonts of the framework's forms have no free originals: one place maps them
// to metric-close free families before a form is built.
#pragma once

// Safe to call from every form constructor; the mapping is installed once.
void substituteFormFonts();
