// Every menu entry that runs an operation names one the registry knows for its
// dispatcher, and every handler key of the menu tree has a handler.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "menu_handlers.h"
#include "menus.h"
#include "operations.h"
#include "paint_recipes.h"

namespace {

void walk(const MenuSpec *menu, std::vector<const MenuSpec *> &items) {
  for (const MenuSpec *e = menu; e->kind != MenuKind::End; e++) {
    if (e->kind == MenuKind::Item) items.push_back(e);
    if (e->kind == MenuKind::Submenu) walk(e->submenu, items);
  }
}

TEST(PaintMenuTest, EveryOperationEntryRunsARegisteredOperation) {
  const std::map<std::string, Dispatcher> dispatchers = {
      {"filter_exec", Dispatcher::Filter},
      {"arrange_exec", Dispatcher::Arrange},
      {"process_exec", Dispatcher::Process},
      {"sort_exec", Dispatcher::Sort},
  };
  std::vector<const MenuSpec *> items;
  walk(tinto_menu_bar, items);
  std::map<std::string, int> in_menu;
  for (const MenuSpec *e : items) {
    ASSERT_NE(menu_handler_find(e->handler), nullptr) << e->label << " -> " << e->handler;
    const char *name = e->data ? e->data : e->label;
    auto it = dispatchers.find(e->handler);
    if (it != dispatchers.end()) {
      EXPECT_NE(operation_find(it->second, name), nullptr) << e->handler << " " << name;
      in_menu[name]++;
    }
    if (std::strcmp(e->handler, "bat_exec") == 0) {
      EXPECT_NE(cocktail_find(name), nullptr) << name;
      in_menu[name]++;
    }
  }
  // And the other way round: every registered operation has its menu entry, except
  // the outline that only the PostScript export runs and "Textize", a window of its own.
  for (const Operation *op : operation_list()) {
    if (std::strcmp(op->name, "Outline(for PostScriptize)") == 0 || op->dispatcher == Dispatcher::Textize) continue;
    EXPECT_EQ(in_menu[op->name], 1) << op->name;
  }
}

}  // namespace
