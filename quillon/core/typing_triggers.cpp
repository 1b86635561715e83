// The decision of what a typed character sets off, in the order the editor tries
// the offers: the first that applies ends the handling.
#include "typing_triggers.h"

namespace {

bool in_php_string_or_comment(int style) {
  return style == kStylePhpDoubleQuoted || style == kStylePhpSingleQuoted ||
         style == kStylePhpComment || style == kStylePhpLineComment;
}

}  // namespace

TypingAction typing_action(const TypingFacts &f) {
  if (f.help_tab) return TypingAction::None;
  if (!f.list_showing && in_php_string_or_comment(f.style)) return TypingAction::None;

  // The caret is already behind the line break: on line 1 when Enter was pressed
  // on the first line, which is left as it is (its own indentation, now on line 1,
  // would otherwise be replaced by that of the empty line before it).
  if (f.ch == '\n' || f.ch == '\r')
    return f.caret_line <= 1 ? TypingAction::None : TypingAction::Indent;

  const bool php_code = f.php_tab && f.line_state == kPhpSectionLineState;
  if (f.calltip_showing && f.ch == ')') return TypingAction::CancelCallTip;
  if (php_code && f.ch == '(' && !f.calltip_timer_pending) return TypingAction::StartCallTipTimer;
  if (php_code && f.before_word == "->") {
    if (f.list_showing) return TypingAction::ShowMemberList;
    return f.completion_timer_pending ? TypingAction::None : TypingAction::StartMemberTimer;
  }
  if (f.word.size() < 3) return TypingAction::None;
  if (f.php_tab && f.word_start > 1 && f.before_word == "<?" && f.word == "php")
    return TypingAction::None;
  return f.list_showing ? TypingAction::RebuildList : TypingAction::StartCompletionTimer;
}

int new_line_indent(int previous_indent, bool previous_ends_with_brace, int indent_step) {
  return previous_ends_with_brace ? previous_indent + indent_step : previous_indent;
}

int caret_offset_after_indent(int indent, bool use_tabs, int tab_width) {
  if (!use_tabs || tab_width <= 0) return indent;
  // The widget writes as many tabs as fit and spaces for the rest.
  return indent / tab_width + indent % tab_width;
}
