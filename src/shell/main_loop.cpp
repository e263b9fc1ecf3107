#include "shell/main_loop.h"

#include <cctype>
#include <string>

#include "console/screen/keys.h"
#include "catalogue/record_storage.h"
#include "config/configuration.h"
#include "console/widgets/notice.h"
#include "console/base/program_end.h"
#include "records/erase_screen.h"
#include "records/form_values.h"
#include "records/record_form.h"
#include "reports/document_viewer.h"
#include "reports/print_commands.h"
#include "reports/statistics.h"
#include "shell/app.h"
#include "shell/reindex_dialog.h"
#include "shell/search.h"

namespace taplog {

namespace {

// "Press ALT for main Menu ", or where a lone Alt press never reaches the
// program, the key that does its job there.
std::string MenuKeyText(App& app) {
  return std::string("Press ") + (LoneAltSeen(app.con) ? "ALT" : "F10") + " for main Menu ";
}

std::string StatusText(App& app) {
  return std::string(" Cursor arrows (") + char(27) + char(24) + char(25) + char(26) +
         ") to move      <enter>=View       " + MenuKeyText(app);
}

// The key of this pass: a pending view step stands for a key, otherwise
// whatever is waiting (0 for none).
int PassKey(App& app) {
  switch (app.viewStep) {
    case ViewStep::StepDown:
      app.viewStep = ViewStep::ViewAgain;
      return kKeyDown;
    case ViewStep::StepUp:
      app.viewStep = ViewStep::ViewAgain;
      return kKeyUp;
    case ViewStep::ViewAgain:
      return 'V';  // the View command sets the step anew
    case ViewStep::None:
      break;
  }
  return IdleReadKey(app.con);
}

void NavigationKey(App& app, int key) {
  BrowserState& b = app.browser;
  switch (key) {
    case kKeyLeft:
      if (b.stopIndex > 0) --b.stopIndex;
      b.redraw = true;
      break;
    case kKeyRight:
      if (b.stopIndex < 12) ++b.stopIndex;
      b.redraw = true;
      break;
    case kKeyHome:
      b.stopIndex = 0;
      b.redraw = true;
      break;
    case kKeyEnd:
      b.stopIndex = 12;
      b.redraw = true;
      break;
    case kKeyDown: MoveDown(app); break;
    case kKeyUp: MoveUp(app); break;
    case kKeyPgDn: PageDown(app); break;
    case kKeyPgUp: PageUp(app); break;
    case kKeyCtrlHome: FirstPage(app); break;
    case kKeyCtrlEnd: LastPage(app); break;
    case kKeyEnter: ViewCommand(app); break;
    case kKeyAltX: Quit(app);
    default: break;
  }
}

void OrderByItem(App& app, int item) {
  switch (item) {
    case 1: ChangeOrder(app, kTitleOrder); break;
    case 2: ChangeOrder(app, kNumberOrder); break;
    case 3: ChangeOrder(app, kCabinetOrder); break;
    default: break;
  }
}

FormContext RecordFormOf(App& app) {
  PickerContext pickers{app.con, app.colours, app.codes, [&app]() -> std::string {
                          if (SaveConfiguration(app.baseName, app.settings, app.codes)) return "";
                          return "Can't write " + ConfigurationFileName(app.baseName);
                        }};
  return FormContext{pickers, app.descriptionWindow, app.awardsWindow};
}

void ReadErrorNotice(App& app) {
  ShowNotice(app.con, "Error Reading DataBase", Colour(app.colours, 3, 1),
             Colour(app.colours, 15, 1), Colour(app.colours, 8, 0));
}

void AddCommand(App& app) {
  FillArea(app.con, 1, 1, 1, kScreenColumns, Colour(app.colours, 0, 7), 176);
  PrepareNewRecord(app.engine, app.files, app.currentRecord);
  FormContext form = RecordFormOf(app);
  if (RecordForm(form, app.currentRecord) == kKeyF10) {
    const uint32_t added = AddRecord(app.engine, app.files, app.currentRecord);
    RefillAfterChange(app, added);
  }
  DrawMenuBar(app.con, app.menuBar);
}

void ChangeCommand(App& app) {
  const uint32_t recordNumber = CurrentRowRecord(app.browser);
  if (recordNumber == 0) return;
  if (!PrepareRecordForChange(app.engine, app.files.tableHandle, recordNumber,
                              app.currentRecord, app.previousRecord)) {
    ReadErrorNotice(app);
    return;
  }
  FormContext form = RecordFormOf(app);
  form.recordNumber = recordNumber;
  if (RecordForm(form, app.currentRecord) == kKeyF10) {
    RewriteRecord(app.engine, app.files, app.currentRecord, app.previousRecord,
                  recordNumber);
    RefillAfterChange(app, recordNumber);
  }
  DrawMenuBar(app.con, app.menuBar);
}

void EraseCommand(App& app) {
  const uint32_t recordNumber = CurrentRowRecord(app.browser);
  if (recordNumber == 0) return;
  std::string buffer(kRecordLength, ' ');
  int status = 0;
  ReadRecord(app.engine, app.files.tableHandle, status, recordNumber, buffer);
  if (status != kStatusOk) {
    ReadErrorNotice(app);
    return;
  }
  app.currentRecord.SetImage(buffer);
  if (EraseScreen(app.con, app.colours, app.codes, app.engine, app.files, app.currentRecord,
                  recordNumber)) {
    RefillAfterChange(app, 0);
  }
}

void ReindexItem(App& app) {
  ReindexColours colours;
  colours.box = Colour(app.colours, 3, 1);
  colours.heading = Colour(app.colours, 14, 1);
  colours.text = Colour(app.colours, 15, 1);
  colours.shadow = Colour(app.colours, 8, 0);
  colours.input = Colour(app.colours, 0, 7);
  CompressAndReindex(app.con, app.engine, app.files, app.currentRecord, colours);
  app.browser.refill = true;
}

// The screen changes the settings in memory; the file is written when it
// closes, under the working box, and a failed save says so.
void ConfigurationItem(App& app) {
  ConfigurationScreen(app.con, app.settings, app.configurationScreen, app.colours);
  WorkingBoxOn(app);
  Flush(app.con);  // a save that waits for the disk shows the box meanwhile
  FileState fs;
  const bool saved = SaveConfiguration(app.baseName, app.settings, app.codes, fs);
  WorkingBoxOff(app);
  if (!saved) ShowSaveFailure(app.con, ConfigurationFileName(app.baseName), fs, app.colours);
}

void DynamicsItem(App& app, int item) {
  switch (item) {
    case 1: ReindexItem(app); break;
    case 2: ConfigurationItem(app); break;
    case 3:
      ShowStatistics(app.con, app.engine, app.files, app.browser.order, app.currentRecord,
                     app.codes, app.colours);
      break;
    default: break;
  }
}

PrintContext PrintContextOf(App& app) {
  return PrintContext{app.con,          app.engine, app.files,  app.currentRecord,
                      app.settings,     app.codes,  app.colours};
}

void PrintMenuItem(App& app, int item) {
  PrintContext ctx = PrintContextOf(app);
  const uint32_t highlighted = CurrentRowRecord(app.browser);
  switch (item) {
    case 1: PrintLabels(ctx, LabelKind::Spine, highlighted); break;
    case 2: PrintLabels(ctx, LabelKind::Face, highlighted); break;
    case 3: PrintLabels(ctx, LabelKind::OverUnder, highlighted); break;
    case 4: PrintCatalogue(ctx); break;
    case 5: PrintInsuranceReport(ctx); break;
    case 6: PrintLabels(ctx, LabelKind::Card3x5, highlighted); break;
    case 7: PrintLabels(ctx, LabelKind::Card4x6, highlighted); break;
    case 9: ShowDocument(app.con, app.settings, app.colours, Document::LabelInformation); break;
    default: break;
  }
}

void InfoItem(App& app, int item) {
  switch (item) {
    case 1: ShowDocument(app.con, app.settings, app.colours, Document::Features); break;
    case 2: ShowDocument(app.con, app.settings, app.colours, Document::Documentation); break;
    case 3: ShowDocument(app.con, app.settings, app.colours, Document::Support); break;
    default: break;
  }
}

void Dispatch(App& app, int menu, int item) {
  switch (menu) {
    case kMenuView: ViewCommand(app); break;
    case kMenuAdd: AddCommand(app); break;
    case kMenuChange: ChangeCommand(app); break;
    case kMenuErase: EraseCommand(app); break;
    case kMenuOrderBy: OrderByItem(app, item); break;
    case kMenuSearch: Search(app); break;
    case kMenuPrint: PrintMenuItem(app, item); break;
    case kMenuDynamics: DynamicsItem(app, item); break;
    case kMenuInfo: InfoItem(app, item); break;
    case kMenuQuit: Quit(app);
    default: break;
  }
}

}  // namespace

int CommandLetterToAltKey(int key) {
  if (key <= 0 || key > 255) return key;
  switch (std::toupper(key)) {
    case 'V': return kKeyAltV;
    case 'A': return kKeyAltA;
    case 'C': return kKeyAltC;
    case 'E': return kKeyAltE;
    case 'O': return kKeyAltO;
    case 'S': return kKeyAltS;
    case 'P': return kKeyAltP;
    case 'D': return kKeyAltD;
    case 'I': return kKeyAltI;
    case 'Q': return kKeyAltQ;
    default: return key;
  }
}

void PaintStatusRow(App& app) {
  if (app.browser.listEmpty) {
    FillArea(app.con, 24, 2, 24, 55, Colour(app.colours, 0, 1), ' ');
    PrintAt(app.con, MenuKeyText(app), 24, 56, Colour(app.colours, 15, 1));
  } else {
    PrintAt(app.con, StatusText(app), 24, 2, Colour(app.colours, 15, 1));
  }
}

void ViewCommand(App& app) {
  const uint32_t recordNumber = CurrentRowRecord(app.browser);
  if (recordNumber == 0) {
    app.viewStep = ViewStep::None;
    return;
  }
  app.viewStep = ViewRecord(app.con, app.engine, app.files.tableHandle, recordNumber,
                            app.currentRecord, app.colours, app.codes);
}

void Quit(App& app) {
  CloseDatabaseFiles(app.engine, app.files);
  ClearScreen(app.con);
  EndProgram(0);
}

void MainLoopPass(App& app) {
  if (app.browser.refill) RefillPage(app);
  if (app.browser.redraw) RedrawPage(app);
  // The status row after the refill, so that it tells at once whether the
  // page just filled is empty.
  // While the bar is in selection mode, and while Alt is held (the bar then
  // shows the help line too, and a key typed with Alt may end it without
  // choosing a menu), row 24 belongs to the bar: paint it once that is over.
  // A key typed with Alt keeps the bar's help line up until the bar has seen
  // Alt go; a terminal without Alt events reports Alt only during that key,
  // so the release is seen on the next poll.
  if (app.menu.selectionMode || app.menuBar.altLatch || app.menuBar.typedWithAlt) {
    app.statusRepaint = true;
  } else if (app.statusRepaint) {
    PaintStatusRow(app);
    app.statusRepaint = false;
  }

  // The bar comes back before the keyboard is read, so that the frame shown
  // while the loop waits for a key has it.
  if (!app.browser.barShown) ShowHighlightBar(app);
  int key = CommandLetterToAltKey(PassKey(app));

  int menu = PollMenuBar(app.con, app.menuBar, key, app.menu.selectionMode);
  if (menu < 0) {
    if (key != kNoKey) NavigationKey(app, key);
    return;
  }
  app.statusRepaint = true;
  app.menu.menu = menu;
  if (menu == kMenuOrderBy || menu == kMenuPrint || menu == kMenuDynamics ||
      menu == kMenuInfo) {
    PullDownMenu(app.con, app.menuBar, app.menu.menu, app.menu.item, key);
  }
  if (key != kKeyEsc) Dispatch(app, app.menu.menu, app.menu.item);
  // The bar shows the cursor when it hands over a menu; the main screen
  // itself shows none, whatever the command did with it.
  CursorOff(app.con);
}

void RunMainLoop(App& app) {
  for (;;) MainLoopPass(app);
}

}  // namespace taplog
