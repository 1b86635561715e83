// What a typed character sets off in an editing tab: automatic indentation after a
// line break, or one of the completion and call-tip offers. The decision is made
// here from what the editing widget reports; the widget side only gathers the
// facts and carries the answer out.
#ifndef QUILLON_TYPING_TRIGGERS_H
#define QUILLON_TYPING_TRIGGERS_H

#include <string_view>

// The HTML/PHP lexer's styles of PHP code: 118 to 127, and 104 for a variable
// inside a string.
constexpr int kStylePhpFirst = 118;
constexpr int kStylePhpLast = 127;
constexpr int kStylePhpComplexVariable = 104;
// Those in which typing offers nothing.
constexpr int kStylePhpDoubleQuoted = 119;
constexpr int kStylePhpSingleQuoted = 120;
constexpr int kStylePhpComment = 124;
constexpr int kStylePhpLineComment = 125;
// The line state the lexer gives to lines inside a PHP section.
constexpr int kPhpSectionLineState = 274;

enum class TypingAction {
  None,
  Indent,                // set the caret line's indentation from the line above
  CancelCallTip,         // ")" closes the call tip showing
  StartCallTipTimer,     // "(" in PHP code: the call tip after the call-tip delay
  ShowMemberList,        // after "->" with a list showing: the member names now
  StartMemberTimer,      // after "->": the member names after the completion delay
  RebuildList,           // a list is showing: the list of the tab's language now
  StartCompletionTimer,  // the list of the tab's language after the completion delay
};

struct TypingFacts {
  int ch = 0;                     // the character typed
  bool help_tab = false;          // the current tab shows a manual page
  bool php_tab = false;           // the current tab is a PHP tab
  int style = 0;                  // style at the caret
  int line_state = 0;             // line state of the caret's line
  bool list_showing = false;      // a completion list is open
  bool calltip_showing = false;   // a call tip is open
  bool calltip_timer_pending = false;
  bool completion_timer_pending = false;  // a member-completion timer is pending
  int caret_line = 0;              // line of the caret, behind a typed line break
  int word_start = 0;              // start of the word before the caret
  std::string_view before_word;    // the two characters before the word start
  std::string_view word;           // the word before the caret
};

TypingAction typing_action(const TypingFacts &facts);

// The indentation, in columns, of a new line after a line indented by
// `previous_indent` columns; one step more when that line ends in "{".
int new_line_indent(int previous_indent, bool previous_ends_with_brace, int indent_step);

// How far behind the start of its line the caret goes after the indentation was
// set: behind the characters the widget writes for `indent` columns, that is one
// per column, or with tabs one per whole tab and one per column left over.
int caret_offset_after_indent(int indent, bool use_tabs, int tab_width);

#endif
