/*
 * Creates the Qt widget for each kind of form control, wires its signals back to that control, and
 * builds menu items into menus and the menu bar. Each handler captures the TControl pointer and
 * calls into it through Act. Many handlers return at once while refreshing_ is set, so the changes
 * Refresh makes to a widget do not come back as user input. Make returns an unparented widget,
 * which Build names, hands to Watch and places. Watch maps the widget, and a scroll area's
 * viewport, to the control for eventFilter, and sets up dragging, dropping and the control's
 * pop-up menu.
 */
#include "screen/form_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/forms.h"
#include "platform/sysutils.h"
#include "drag_source_view.h"
#include "screen/image_view.h"

QWidget* TFormWindow::Make(TControl& c) {
    TControl* ctl = &c;
    // Holder names are kept upper-cased, matching the AnsiUpperCase lookups by c.Parent elsewhere.
    std::string key = AnsiUpperCase(c.Name);
    switch (c.Kind) {
        case TControlKind::Label:
            return new QLabel;
        case TControlKind::Image:
            // An image without a pixel source is a plain label, which RefreshControl fills from a
            // picture file named by its text.
            if (c.Pixels) return new TImageView(c);  // a live raster
            return new QLabel;
        case TControlKind::Edit: {
            auto* e = new QLineEdit;
            // textEdited fires only for typing, not for setText, so the text RefreshControl sets
            // does not come back here.
            connect(e, &QLineEdit::textEdited, this, [this, ctl](const QString& t) { Act([&] { ctl->Type(FromQt(t)); }); });
            return e;
        }
        case TControlKind::Memo: {
            auto* m = new QPlainTextEdit;
            connect(m, &QPlainTextEdit::textChanged, this, [this, ctl, m] {
                // textChanged also fires on setPlainText from RefreshControl, which this check
                // ignores.
                if (refreshing_) return;
                std::string text = FromQt(m->toPlainText());
                ctl->Items.clear();
                // The text is split at every newline into Items, so a trailing newline gives a
                // last empty item: "a\nb\n" becomes {"a","b",""}, and empty text becomes one empty
                // item.
                for (size_t from = 0;;) {
                    size_t nl = text.find('\n', from);
                    ctl->Items.push_back(text.substr(from, nl - from));
                    if (nl == std::string::npos) break;
                    from = nl + 1;
                }
                // Recording the split as what is shown keeps the next Refresh from calling
                // setPlainText with the same lines, unless Type changes Items.
                shownItems_[ctl] = ctl->Items;
                Act([&] { ctl->Type(text); });
            });
            return m;
        }
        case TControlKind::Button: {
            auto* b = new QPushButton;
            connect(b, &QPushButton::clicked, this, [this, ctl] { Act([&] { ctl->Click(); }); });
            return b;
        }
        case TControlKind::CheckBox: {
            auto* b = new QCheckBox;
            connect(b, &QCheckBox::clicked, this, [this, ctl](bool on) { Act([&] { ctl->SetChecked(on); }); });
            return b;
        }
        case TControlKind::RadioButton: {
            if (!c.Items.empty()) {
                // A radio group: one button an item, the picked one is the item index.
                auto* g = new QGroupBox;
                // The layout takes the group box as its parent; RefreshControl fills it with one
                // radio button per item, each with its item index as id.
                new QVBoxLayout(g);
                auto* buttons = new QButtonGroup(g);
                // idClicked gives the button id, which is the item index.
                connect(buttons, &QButtonGroup::idClicked, this, [this, ctl](int i) {
                    if (refreshing_) return;
                    Act([&] { ctl->Select(i); });
                });
                return g;
            }
            auto* b = new QRadioButton;
            b->setAutoExclusive(false);  // the form keeps its holder's buttons exclusive
            connect(b, &QRadioButton::clicked, this, [this, ctl] { Act([&] { ctl->SetChecked(true); }); });
            return b;
        }
        case TControlKind::ComboBox: {
            auto* b = new QComboBox;
            // Editable sets editability from ReadOnly and wires the line edit; RefreshControl
            // calls it again when ReadOnly no longer matches.
            Editable(b, c);
            connect(b, &QComboBox::activated, this, [this, ctl](int i) {
                // An editable combo says so again when it loses the focus: no change then.
                bool same = i == ctl->ItemIndex && i >= 0 && static_cast<size_t>(i) < ctl->Items.size() &&
                            ctl->Text == ctl->Items[static_cast<size_t>(i)];
                // With ItemIndex 2 and Text equal to Items[2], the pick is the same and is
                // dropped; if Text differs from Items[2], picking item 2 again is passed on to
                // restore it.
                if (refreshing_ || same) return;
                Act([&] { ctl->Select(i); });
            });
            return b;
        }
        case TControlKind::ListBox: {
            // A drag from this list carries the control's address in kControlFormat, which
            // DragSource turns back into the control.
            auto* l = new TDragSourceView<QListWidget, QListWidgetItem>(c);
            connect(l, &QListWidget::currentRowChanged, this, [this, ctl](int row) {
                if (refreshing_) return;
                Act([&] { ctl->Select(row); });
            });
            return l;
        }
        case TControlKind::Tree: {
            auto* t = new TDragSourceView<QTreeWidget, QTreeWidgetItem>(c);
            t->setHeaderHidden(true);
            // A node's text edited in place is typed into the tree.
            connect(t, &QTreeWidget::itemChanged, this, [this, ctl](QTreeWidgetItem* item) {
                if (refreshing_) return;
                shownItems_.erase(ctl);  // the nodes again as the form has them
                Act([&] { ctl->Type(FromQt(item->text(0))); });
            });
            connect(t, &QTreeWidget::currentItemChanged, this, [this, ctl](QTreeWidgetItem* item) {
                if (refreshing_ || !item) return;
                // A node's UserRole holds its index in Items, so the selection reaches the control
                // as that index.
                Act([&] { ctl->Select(item->data(0, Qt::UserRole).toInt()); });
            });
            return t;
        }
        case TControlKind::SpinEdit: {
            auto* s = new QDoubleSpinBox;
            connect(s, &QDoubleSpinBox::valueChanged, this, [this, ctl, s](double v) {
                if (refreshing_) return;
                // Value is stored before Type is called, so Type runs with the new number already
                // in place.
                ctl->Value = v;
                Act([&] { ctl->Type(FromQt(s->text())); });
            });
            return s;
        }
        case TControlKind::Grid: {
            auto* t = new QTableWidget;
            t->horizontalHeader()->hide();
            t->verticalHeader()->hide();
            connect(t, &QTableWidget::cellChanged, this, [this, ctl, t](int row, int col) {
                if (refreshing_) return;
                QTableWidgetItem* item = t->item(row, col);
                // A cell with no item is typed as empty text, and the form gets the column before
                // the row.
                Act([&] { ctl->TypeCell(col, row, item ? FromQt(item->text()) : std::string()); });
            });
            connect(t, &QTableWidget::cellDoubleClicked, this, [this, ctl](int row, int col) {
                Act([&] { ctl->DblClickCell(col, row); });
            });
            // A cell the form refuses stays unselected.
            connect(t, &QTableWidget::currentCellChanged, this, [this, ctl, t](int row, int col, int wasRow, int wasCol) {
                // Negative indices mean no current cell and are not offered to the form.
                if (refreshing_ || row < 0 || col < 0) return;
                bool taken = false;
                RunGuarded([&] { taken = ctl->SelectCell(col, row); });
                if (taken) return;
                // refreshing_ is raised around the move back, so this handler, fired again by
                // setCurrentCell, does not ask the form about the old cell.
                refreshing_ = true;
                t->setCurrentCell(wasRow, wasCol);
                refreshing_ = false;
            });
            return t;
        }
        case TControlKind::PageControl: {
            auto* tabs = new QTabWidget;
            connect(tabs, &QTabWidget::currentChanged, this, [this, ctl](int page) {
                // currentChanged gives -1 when no tab is left, and that is not a page.
                if (refreshing_ || page < 0) return;
                Act([&] { ctl->Select(page); });
            });
            return tabs;
        }
        case TControlKind::Panel:
        case TControlKind::GroupBox: {
            QWidget* w;
            // A panel or group box whose parent is a page control becomes a bare page, which Build
            // adds as a tab.
            if (qobject_cast<QTabWidget*>(Widget(c.Parent))) {
                w = new QWidget;  // a page
            } else {
                auto* g = new QGroupBox;
                if (c.Kind == TControlKind::Panel) g->setFlat(true);
                w = g;
            }
            // holders_ maps the upper-cased name to the layout its children go into.
            holders_[key] = new QVBoxLayout(w);
            return w;
        }
        case TControlKind::ProgressBar:
            return new QProgressBar;
        case TControlKind::StatusBar:
            return new QStatusBar;
        // The rest, headers included, get an empty row; for a header RefreshControl fills it with
        // one label per section in Items.
        default: {
            auto* header = new QWidget;
            new QHBoxLayout(header);
            return header;
        }
    }
}

void TFormWindow::BuildMenuItem(TControl& c) {
    TControl* ctl = &c;
    std::string key = AnsiUpperCase(c.Name);
    QWidget* holder = Widget(c.Parent);
    auto* menu = qobject_cast<QMenu*>(holder);
    auto* bar = qobject_cast<QMenuBar*>(holder);
    // The parent is neither a menu nor the menu bar: it is a plain item, no name at all (the main
    // bar) or a name with no widget.
    if (!menu && !bar) {
        if (!menus_) {
            // The bar is made on first need, as Build does for a main menu, so either may come
            // first.
            menus_ = new QMenuBar(this);
            layout()->setMenuBar(menus_);
        }
        if (QAction* plain = Action(c.Parent)) {
            // An item that gets items of its own becomes their menu.
            menu = new QMenu(plain->text(), this);
            // The new menu goes right before the plain action, in the same menu or bar, and the
            // action is hidden, so the item turns into a submenu in place.
            if (auto* up = qobject_cast<QMenu*>(plain->parent())) up->insertMenu(plain, menu);
            else menus_->insertMenu(plain, menu);
            plain->setVisible(false);
            // Both maps now give the submenu under the parent's name, so later children and
            // Refresh find it and not the hidden action.
            actions_[AnsiUpperCase(c.Parent)] = menu->menuAction();
            widgets_[AnsiUpperCase(c.Parent)] = menu;
        } else if (c.Parent.empty()) {
            bar = menus_;
        } else {
            menu = new QMenu(this);  // a holder the form does not have: shown nowhere
            widgets_[AnsiUpperCase(c.Parent)] = menu;
        }
    }
    QAction* a;
    // An item whose children are already in the form gets a submenu, which they find through
    // widgets_.
    if (!form_.Children(c.Name).empty()) {
        QMenu* sub = menu ? menu->addMenu(ToQt(c.Caption)) : bar->addMenu(ToQt(c.Caption));
        widgets_[key] = sub;
        a = sub->menuAction();
    } else {
        a = menu ? menu->addAction(ToQt(c.Caption)) : bar->addAction(ToQt(c.Caption));
        if (!c.ShortCut.empty()) a->setShortcut(QKeySequence(QString::fromStdString(c.ShortCut)));
        addAction(a);  // its shortcut works in the whole window, pop-up menus too
        connect(a, &QAction::triggered, this, [this, ctl] {
            if (refreshing_) return;
            Act([&] { ctl->Click(); });
        });
    }
    // Hovering shows the hint the same way entering a control does in eventFilter.
    connect(a, &QAction::hovered, this, [this, ctl] {
        if (ctl->Hint.empty()) return;
        Application().SetHint(ctl->Hint);
        After();
    });
    // Through actions_, Refresh updates this item's caption, enabled, visible and checked states.
    actions_[key] = a;
}

void TFormWindow::Editable(QComboBox* b, TControl& c) {
    // Typing into a combo is the control's Type; a read-only one only picks.
    b->setEditable(!c.ReadOnly);
    if (QLineEdit* e = b->lineEdit()) {
        TControl* ctl = &c;
        connect(e, &QLineEdit::textEdited, this, [this, ctl](const QString& t) {
            Act([&] { ctl->Type(FromQt(t)); });
        });
        // The line edit's events go through the same filter as the combo and are mapped to the
        // same control.
        controlOf_[e] = &c;
        e->installEventFilter(this);
        // A combo made read-only later drops its line edit.
        connect(e, &QObject::destroyed, this, [this, e] { controlOf_.erase(e); });
    }
}

void TFormWindow::Watch(QWidget* w, TControl& c) {
    controlOf_[w] = &c;
    w->installEventFilter(this);
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    if (area) {
        // A scroll area's mouse and drop events arrive at its viewport, so that is watched too.
        controlOf_[area->viewport()] = &c;
        area->viewport()->installEventFilter(this);
    }
    // Where some control takes drops, or the control's drag carries something, lists and
    // trees can be dragged from.
    bool drops = static_cast<bool>(c.DragObject);
    // A drag is possible when the control has a DragObject or any control of the form takes drops.
    for (const auto& other : form_.Controls()) drops = drops || static_cast<bool>(other->OnDragDrop);
    if (auto* view = qobject_cast<QAbstractItemView*>(w);
        view && drops && (c.Kind == TControlKind::ListBox || c.Kind == TControlKind::Tree)) {
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragOnly);
    }
    // For a scroll area, drops land on the viewport.
    if (c.OnDragDrop) (area ? area->viewport() : w)->setAcceptDrops(true);
    if (c.PopupMenu.empty()) return;
    TControl* ctl = &c;
    // customContextMenuRequested gives a scroll area's point in its viewport's coordinates, so the
    // point is mapped from there.
    QWidget* from = area ? area->viewport() : w;
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this, ctl, from](const QPoint& at) {
        if (auto* menu = qobject_cast<QMenu*>(Widget(ctl->PopupMenu))) {
            // As in contextMenuEvent, the menu is refreshed before it pops up.
            RunGuarded([this] { Refresh(); });
            menu->popup(from->mapToGlobal(at));
        }
    });
}
