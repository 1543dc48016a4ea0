#include "screen/form_window.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/forms.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "flow_layout.h"

void TFormWindow::Build(TControl& c) {
    ++built_;
    std::string key = AnsiUpperCase(c.Name);
    switch (c.Kind) {
        case TControlKind::MenuItem:
            BuildMenuItem(c);
            return;
        case TControlKind::MainMenu:
            if (!menus_) {
                menus_ = new QMenuBar(this);
                layout()->setMenuBar(menus_);
            }
            widgets_[key] = menus_;
            return;
        case TControlKind::PopupMenu:
            widgets_[key] = new QMenu(this);
            return;
        case TControlKind::Other:
            if (c.Items.empty()) return;  // a header's sections are shown, nothing else is
            break;
        default:
            break;
    }
    QWidget* w = Make(c);
    w->setObjectName(QString::fromStdString(c.Name));
    if (!c.Name.empty()) widgets_[key] = w;
    Watch(w, c);
    if (auto* tabs = qobject_cast<QTabWidget*>(Widget(c.Parent))) {
        tabs->addTab(w, ToQt(c.Caption));  // a page: the tab shows and hides it
        return;
    }
    if (c.Kind == TControlKind::StatusBar) {
        status_ = static_cast<QStatusBar*>(w);
        static_cast<QBoxLayout*>(layout())->addWidget(status_);
        return;
    }
    QWidget* placed = w;
    bool captioned = (c.Kind == TControlKind::Edit || c.Kind == TControlKind::ComboBox ||
                      c.Kind == TControlKind::SpinEdit) && !c.Caption.empty();
    auto holder = holders_.find(AnsiUpperCase(c.Parent));
    QHBoxLayout*& fieldRow = fieldRows_[AnsiUpperCase(c.Parent)];
    if (captioned) {
        placed = new QWidget;
        auto* row = new QHBoxLayout(placed);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(ToQt(c.Caption)));
        row->addWidget(w, 1);
        fieldRow = holder != holders_.end() && c.Width == 0 ? row : nullptr;
    } else if (fieldRow && c.Kind == TControlKind::Button && c.ModalResult == mrNone && c.Width == 0) {
        // A button right after a field of the same holder (a browse button) stands beside it.
        fieldRow->addWidget(w);
        fieldRow = nullptr;
        if (!c.Name.empty()) shown_[key] = w;
        return;
    } else {
        fieldRow = nullptr;
    }
    if (!c.Name.empty()) shown_[key] = placed;
    if (c.Kind == TControlKind::Button && c.ModalResult != mrNone) {
        // Buttons that end the form stand in one row below the rest.
        buttonRow_->addWidget(w);
        return;
    }
    if (c.Width > 0 && c.Height > 0) {
        // A placed control: at its rectangle on one canvas per holder, which grows to hold it.
        QWidget*& canvas = canvases_[holder != holders_.end() ? holder->first : std::string()];
        if (!canvas) {
            canvas = new QWidget;
            if (holder != holders_.end()) AddTo(holder->second, canvas);
            else AddTo(fields_, canvas);
        }
        placed->setParent(canvas);
        placed->setGeometry(c.Left, c.Top, c.Width, c.Height);
        canvas->setMinimumSize(std::max(canvas->minimumWidth(), c.Left + c.Width),
                               std::max(canvas->minimumHeight(), c.Top + c.Height));
        return;
    }
    if (holder != holders_.end()) {
        AddTo(holder->second, placed);
        return;
    }
    switch (ZoneOf(c)) {
        case TZone::Tools:
            // Buttons of the form itself are its tool bar.
            if (!tools_) {
                auto* bar = new QWidget;
                tools_ = new TFlowLayout(bar);
                top_->addWidget(bar);
            }
            AddTo(tools_, placed);
            break;
        case TZone::Client: {
            // The client area: side by side when there are several, each under the labels
            // that come right before it.
            AddClientColumn(placed);
            break;
        }
        default:
            AddTo(fields_, placed);
            break;
    }
}

// Adds a widget to a box, before a stretch that ends it.
void TFormWindow::AddTo(QLayout* into, QWidget* w) {
    auto* box = qobject_cast<QBoxLayout*>(into);
    if (!box) {
        into->addWidget(w);
        return;
    }
    int end = box->count();
    if (end > 0 && box->itemAt(end - 1)->spacerItem()) --end;
    box->insertWidget(end, w);
}

// A client control in a column of its own, side by side with the others.
void TFormWindow::AddClientColumn(QWidget* placed) {
    auto* column = new QWidget;
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(placed, 1);
    client_->addWidget(column);
    client_->show();
    columns_[placed] = lines;
}

TFormWindow::TZone TFormWindow::ZoneOf(const TControl& c) const {
    switch (c.Kind) {
        case TControlKind::Button:
            return TZone::Tools;
        case TControlKind::Memo:
        case TControlKind::Grid:
        case TControlKind::Tree:
        case TControlKind::ListBox:
        case TControlKind::PageControl:
            return TZone::Client;
        case TControlKind::Image:
            return c.Pixels || Application().MainForm() == &form_ ? TZone::Client : TZone::Fields;
        default:
            return TZone::Fields;
    }
}

bool TFormWindow::TopLevel(const TControl& c) const {
    return holders_.find(AnsiUpperCase(c.Parent)) == holders_.end() && !qobject_cast<QTabWidget*>(Widget(c.Parent));
}

void TFormWindow::Arrange() {
    const auto& all = form_.Controls();
    for (size_t i = 0; i < all.size(); ++i) {
        const TControl& c = *all[i];
        auto shown = shown_.find(AnsiUpperCase(c.Name));
        if (shown == shown_.end() || !TopLevel(c)) continue;
        QWidget* placed = shown->second;
        if ((c.Kind == TControlKind::Panel || c.Kind == TControlKind::GroupBox) && fields_->indexOf(placed) >= 0 &&
            !c.Caption.size()) {
            // A panel of buttons is a tool bar across the top, one of labels a status line
            // across the bottom; a panel of edits stays among the fields.
            std::vector<TControl*> kids = form_.Children(c.Name);
            if (kids.empty()) continue;
            // A panel holding a tree, grid, list or memo is part of the client area.
            if (std::any_of(kids.begin(), kids.end(), [this](const TControl* k) { return ZoneOf(*k) == TZone::Client; })) {
                fields_->removeWidget(placed);
                AddClientColumn(placed);
                continue;
            }
            bool labels = true, row = true;
            for (const TControl* k : kids) {
                bool holder = holders_.count(AnsiUpperCase(k->Name)) && !form_.Children(k->Name).empty();
                labels = labels && k->Kind == TControlKind::Label;
                row = row && !holder && k->Width == 0 &&
                      (k->Kind == TControlKind::Button || k->Kind == TControlKind::Label ||
                       k->Kind == TControlKind::CheckBox || k->Kind == TControlKind::Panel);
            }
            if (!row) continue;
            // Its widgets in rows that wrap when the window is narrow.
            QLayout*& box = holders_[AnsiUpperCase(c.Name)];
            std::vector<QWidget*> kept;
            while (QLayoutItem* item = box->takeAt(0)) {
                if (item->widget()) kept.push_back(item->widget());
                delete item;
            }
            delete box;
            box = new TFlowLayout(placed);
            for (QWidget* k : kept) box->addWidget(k);
            fields_->removeWidget(placed);
            (labels ? bottom_ : top_)->addWidget(placed);
        } else if (auto column = columns_.find(placed); column != columns_.end()) {
            // Labels and headers right before a client control are its title.
            for (size_t j = i; j-- > 0;) {
                const TControl& title = *all[j];
                auto t = shown_.find(AnsiUpperCase(title.Name));
                bool titleKind = title.Kind == TControlKind::Label || (title.Kind == TControlKind::Other && !title.Items.empty());
                if (!titleKind || t == shown_.end() || !TopLevel(title) || fields_->indexOf(t->second) < 0) break;
                fields_->removeWidget(t->second);
                column->second->insertWidget(0, t->second);
            }
        }
    }
}
