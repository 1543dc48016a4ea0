/*
 * Brings a form window's widgets into line with the form's controls. Refresh builds the controls
 * added since the last pass and arranges them, then pushes each control's caption, text, items,
 * states, hint and enabled and visible flags into its widget or menu action. It runs with
 * refreshing_ set and puts the old value back on exit, so the widgets' signal handlers ignore the
 * changes it makes. shownItems_ keeps the item list each widget last showed, and ItemsChanged
 * compares against it, so lists, trees, memos, combos, radio groups and headers are rebuilt only
 * when their items differ.
 */
#include "screen/form_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "platform/forms.h"
#include "platform/host.h"
#include "platform/scope_exit.h"
#include "platform/sysutils.h"
#include "screen/button_faces.h"
#include "screen/image_view.h"

namespace {

QString Joined(const std::vector<std::string>& lines) {
    std::string all;
    // Lines are joined by newlines with none at the end: {"a","b"} gives "a\nb", which the memo's
    // split turns back into the same list.
    for (size_t i = 0; i < lines.size(); ++i) all += (i ? "\n" : "") + lines[i];
    return ToQt(all);
}

}  // namespace

bool TFormWindow::ItemsChanged(const TControl& c, const std::vector<std::string>& items) {
    // The first call for a control finds an empty list, so a control with no items counts as
    // unchanged and one with items as changed.
    std::vector<std::string>& shown = shownItems_[&c];
    if (shown == items) return false;
    shown = items;
    return true;
}

void TFormWindow::Refresh() {
    if (detached_) return;
    // The previous value is put back on exit, so a Refresh called while another refresh runs
    // leaves refreshing_ set for its caller.
    auto restore = MakeScopeExit([this, was = refreshing_] { refreshing_ = was; });
    refreshing_ = true;
    if (QString title = ToQt(WindowCaption(form_)); windowTitle() != title) setWindowTitle(title);
    // Controls added since the window was built.
    if (built_ < form_.Controls().size()) {
        while (built_ < form_.Controls().size()) Build(*form_.Controls()[built_]);
        // Arrange runs once, after all the new controls are built, so it sees them all.
        Arrange();
    }
    for (const auto& cp : form_.Controls()) {
        const TControl& c = *cp;
        // Menu items are updated through their actions; menus and the menu bar themselves get
        // nothing here.
        if (QAction* a = Action(c.Name)) {
            a->setText(ToQt(c.Caption));
            a->setEnabled(c.Enabled);
            a->setVisible(c.Visible);
            // Checkable is switched on once a control is checked and is never switched off here.
            if (c.Checked) a->setCheckable(true);
            a->setChecked(c.Checked);
            if (!c.Hint.empty()) a->setStatusTip(ToQt(c.Hint));
            continue;
        }
        if (QWidget* w = Widget(c.Name); w && !qobject_cast<QMenu*>(w) && !qobject_cast<QMenuBar*>(w)) RefreshControl(c, w);
    }
    // The form made another control active: the focus follows.
    if (form_.ActiveControl() != focused_) {
        focused_ = form_.ActiveControl();
        // A null active control, or one without a widget, leaves the focus where it is.
        if (QWidget* w = focused_ ? Widget(focused_->Name) : nullptr) w->setFocus();
    }
}

void TFormWindow::RefreshControl(const TControl& c, QWidget* w) {
    QString caption = ToQt(c.Caption), text = ToQt(c.Text);
    // Only a radio button made as a group holds a QButtonGroup.
    auto* group = c.Kind == TControlKind::RadioButton ? w->findChild<QButtonGroup*>() : nullptr;
    if (group) {
        static_cast<QGroupBox*>(w)->setTitle(caption);
        if (ItemsChanged(c, c.Items)) {
            // Deleting a button also takes it out of the group and the layout.
            for (QAbstractButton* b : group->buttons()) delete b;
            for (size_t i = 0; i < c.Items.size(); ++i) {
                auto* r = new QRadioButton(ToQt(c.Items[i]));
                w->layout()->addWidget(r);
                group->addButton(r, static_cast<int>(i));
            }
        }
        // An ItemIndex with no button, such as -1, unchecks the checked one; exclusivity is lifted
        // for this, because an exclusive group will not uncheck its last button.
        if (QAbstractButton* b = group->button(c.ItemIndex)) b->setChecked(true);
        else if (QAbstractButton* on = group->checkedButton()) {
            group->setExclusive(false);
            on->setChecked(false);
            group->setExclusive(true);
        }
    } else if (c.Kind == TControlKind::Other) {
        if (ItemsChanged(c, c.Items)) {
            for (QLabel* l : w->findChildren<QLabel*>()) delete l;
            for (const std::string& section : c.Items) w->layout()->addWidget(new QLabel(ToQt(section)));
        }
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        if (c.Kind == TControlKind::Image) {
            // A picture file named by the text; the live map image is drawn elsewhere.
            if (ItemsChanged(c, {c.Text})) {
                QPixmap picture;
                if (!c.Text.empty() && picture.load(text)) l->setPixmap(picture);
                else l->clear();
            }
        } else {
            // A label's caption names what its text shows ("x:" and the coordinate).
            l->setText(caption.isEmpty() ? text : text.isEmpty() ? caption : caption + " " + text);
        }
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // setText runs only on a change, since it moves the cursor to the end.
        if (e->text() != text) e->setText(text);
        e->setReadOnly(c.ReadOnly);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        if (ItemsChanged(c, c.Items)) m->setPlainText(Joined(c.Items));
        m->setReadOnly(c.ReadOnly);
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
        b->setText(caption);
        b->setChecked(c.Checked);
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        r->setText(caption);
        r->setChecked(c.Checked);
    } else if (auto* p = qobject_cast<QPushButton*>(w)) {
        ButtonFace face = FaceOf(c);
        if (p->text() != ToQt(face.Caption)) p->setText(ToQt(face.Caption));
        // The mrOk button is the dialog's default, which Return presses.
        p->setDefault(c.ModalResult == mrOk);
        if (c.Checked) p->setCheckable(true);  // a tool bar button that stays down
        p->setChecked(c.Checked);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        if (ItemsChanged(c, c.Items)) {
            cb->clear();
            for (const std::string& item : c.Items) cb->addItem(ToQt(item));
        }
        // When editability no longer matches ReadOnly, Editable flips it and wires the new line
        // edit.
        if (cb->isEditable() == c.ReadOnly) Editable(cb, *form_.Find(c.Name));
        if (cb->currentIndex() != c.ItemIndex) cb->setCurrentIndex(c.ItemIndex);
        if (cb->isEditable() && cb->currentText() != text) cb->setEditText(text);
    } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
        if (ItemsChanged(c, c.Items)) {
            lw->clear();
            for (const std::string& item : c.Items) lw->addItem(ToQt(item));
        }
        if (lw->currentRow() != c.ItemIndex) lw->setCurrentRow(c.ItemIndex);
    } else if (auto* tw = qobject_cast<QTreeWidget*>(w)) {
        if (ItemsChanged(c, c.Items)) {
            // Each node hangs under the last node one level up.
            tw->clear();
            std::vector<QTreeWidgetItem*> path;
            for (size_t i = 0; i < c.Items.size(); ++i) {
                // A level more than one below the last node is cut back: levels 0 then 2 put the
                // second node under the first, as level 1.
                auto level = static_cast<size_t>(TreeLevel(c.Items[i]));
                if (level > path.size()) level = path.size();
                path.resize(level);
                auto* node = path.empty() ? new QTreeWidgetItem(tw) : new QTreeWidgetItem(path.back());
                node->setText(0, ToQt(TreeText(c.Items[i])));
                node->setFlags(node->flags() | Qt::ItemIsEditable);
                // UserRole holds the item index, which the selection handler and the search below
                // use.
                node->setData(0, Qt::UserRole, static_cast<int>(i));
                path.push_back(node);
            }
            tw->expandAll();
        }
        QTreeWidgetItem* current = nullptr;
        // The current node is the last one whose index equals ItemIndex; there is none when
        // ItemIndex is negative or names no node.
        for (QTreeWidgetItemIterator it(tw); *it && c.ItemIndex >= 0; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == c.ItemIndex) current = *it;
        if (tw->currentItem() != current) tw->setCurrentItem(current);
        tw->setEditTriggers(c.ReadOnly ? QAbstractItemView::NoEditTriggers
                                       : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    } else if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) {
        auto whole = [](double v) { return v == static_cast<double>(static_cast<long long>(v)); };
        // A whole step and whole bounds show no decimals, otherwise two: a step of 0.5 gives two.
        s->setDecimals(whole(c.Increment) && whole(c.MinValue) && whole(c.MaxValue) ? 0 : 2);
        // A maximum not above the minimum is taken as 1e9: min 0 and max 0 give 0 to 1e9.
        s->setRange(c.MinValue, c.MaxValue > c.MinValue ? c.MaxValue : 1e9);
        s->setSingleStep(c.Increment);
        s->setValue(c.Value);
        s->setReadOnly(c.ReadOnly);
    } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
        t->setColumnCount(c.ColCount);
        t->setRowCount(c.RowCount);
        for (int col = 0; col < c.ColCount; ++col) {
            // Only positive widths are applied; the other columns keep theirs.
            if (col < static_cast<int>(c.ColWidths.size()) && c.ColWidths[col] > 0) t->setColumnWidth(col, c.ColWidths[col]);
            for (int row = 0; row < c.RowCount; ++row) {
                QString cell = ToQt(c.Cell(col, row));
                // Cells get an item on first fill, and after that text is set only where it
                // differs.
                if (!t->item(row, col)) t->setItem(row, col, new QTableWidgetItem(cell));
                else if (t->item(row, col)->text() != cell) t->item(row, col)->setText(cell);
            }
        }
        t->setEditTriggers(c.ReadOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        std::vector<TControl*> pages = form_.Children(c.Name);
        // Pages pair with tabs by position among the control's children; any extra on either side
        // is skipped.
        for (int i = 0; i < static_cast<int>(pages.size()) && i < tabs->count(); ++i) {
            const TControl& page = *pages[static_cast<size_t>(i)];
            tabs->setTabText(i, ToQt(page.Caption));
            tabs->setTabEnabled(i, page.Enabled);
            tabs->setTabVisible(i, page.Visible);
            if (!page.Hint.empty()) tabs->setTabToolTip(i, ToQt(page.Hint));
            // The page whose name SameText matches the control's Text becomes the current tab.
            if (SameText(page.Name, c.Text) && tabs->currentIndex() != i) tabs->setCurrentIndex(i);
        }
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(caption);
    } else if (auto* pb = qobject_cast<QProgressBar*>(w)) {
        // A maximum not above the minimum is taken as 100: min 0 and max 0 give 0 to 100.
        pb->setRange(static_cast<int>(c.MinValue), static_cast<int>(c.MaxValue > c.MinValue ? c.MaxValue : 100));
        pb->setValue(static_cast<int>(c.Value));
    } else if (auto* sb = qobject_cast<QStatusBar*>(w)) {
        // The status line shows the text, or the caption when the text is empty, and is set only
        // when that differs.
        if (sb->currentMessage() != (text.isEmpty() ? caption : text)) sb->showMessage(text.isEmpty() ? caption : text);
    } else if (auto* v = dynamic_cast<TImageView*>(w)) {
        v->update();  // the raster may have been drawn meanwhile
    }
    // Hints pop up unless the application shows none.
    std::string hint = c.Kind == TControlKind::Button ? FaceOf(c).Tip : c.Hint;
    // With hints off, every tooltip is cleared.
    QString tip = Application().ShowHint() ? ToQt(hint) : QString();
    if (w->toolTip() != tip) w->setToolTip(tip);
    w->setEnabled(c.Enabled);
    auto shown = shown_.find(AnsiUpperCase(c.Name));
    if (shown != shown_.end()) {
        // Visibility goes to the placed widget, which may be a captioned row holding w rather than
        // w itself.
        shown->second->setVisible(c.Visible);
        // A hidden client control takes its column and titles along.
        if (columns_.count(shown->second)) shown->second->parentWidget()->setVisible(c.Visible);
    }
}
