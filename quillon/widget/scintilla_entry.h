// The few entry points of the editing component (libscintilla, GTK front end) and of
// its lexer library (liblexilla) that the widget uses, with the notification record,
// declared from the component's reference documentation: the packages ship no
// headers. Private to the widget.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "gtkscintilla.h"

typedef uintptr_t uptr_t;
typedef intptr_t sptr_t;
typedef intptr_t Sci_Position;

// The header every notification starts with.
struct Sci_NotifyHeader {
  void *hwndFrom;
  uptr_t idFrom;
  unsigned int code;
};

// The record passed with the component's "sci-notify" signal.
struct SCNotification {
  struct Sci_NotifyHeader nmhdr;
  Sci_Position position;
  int ch;
  int modifiers;
  int modificationType;
  const char *text;
  Sci_Position length;
  Sci_Position linesAdded;
  int message;
  uptr_t wParam;
  sptr_t lParam;
  Sci_Position line;
  int foldLevelNow;
  int foldLevelPrev;
  int margin;
  int listType;
  int x;
  int y;
  int token;
  Sci_Position annotationLinesAdded;
  int updated;
  int listCompletionMethod;
  int characterSource;
};

// The range and text of a search (message 2150) and a text range (message 2162).
struct Sci_CharacterRange {
  long cpMin;
  long cpMax;
};
struct Sci_TextRange {
  struct Sci_CharacterRange chrg;
  char *lpstrText;
};
struct Sci_TextToFind {
  struct Sci_CharacterRange chrg;
  const char *lpstrText;
  struct Sci_CharacterRange chrgText;
};

// The lexer object of the lexer library; only passed through.
typedef struct _LexerInstance LexerInstance;

extern "C" {
GtkWidget *scintilla_new(void);
sptr_t scintilla_send_message(ScintillaObject *sci, unsigned int message, uptr_t wparam,
                              sptr_t lparam);
LexerInstance *CreateLexer(const char *name);
const char *LexerNameFromID(int identifier);
}
