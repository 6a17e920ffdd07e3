/*
 * Builds a dialog's widgets from a table of ControlSpec entries and routes their signals to
 * handlers keyed by item number and notification code. The constructor fixes the font and base
 * units first, because every later placement is scaled by them. CreateControls then makes, places
 * and connects the items in table order, recording the numbered ones in m_items. A user action
 * travels from the widget's signal through the lambda set up in Connect to SendNotify, which looks
 * up the handler at that moment, so handlers may be registered before or after the controls exist.
 */
#include "ui/LayoutDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "ui/ItemText.h"
#include "ui/ButtonTabStrip.h"
#include "ui/TabControl.h"

namespace ui {

namespace {

// Centre wins when both alignment flags are set.
Qt::Alignment TextAlignment(std::uint32_t flags) {
  if (flags & kAlignCenter) return Qt::AlignHCenter;
  if (flags & kAlignRight) return Qt::AlignRight;
  return Qt::AlignLeft;
}

// Radio buttons of one run of consecutive table entries form a group: clicking one clears
// the others, as auto radio buttons between two group marks do.
constexpr const char* kRadioGroupProperty = "radioGroup";

}  // namespace

// m_units is measured from m_font, so m_font must stay declared before it in the class: members
// are initialised in declaration order.
LayoutDialog::LayoutDialog(DialogFont font, int widthDlu, int heightDlu, QWidget* parent)
    : QDialog(parent), m_font(MakeDialogFont(font)), m_units(DialogBaseUnits(m_font)) {
  setFont(m_font);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_client = new QWidget(this);
  m_client->setFixedSize(DluToPixelsX(widthDlu, m_units), DluToPixelsY(heightDlu, m_units));
  layout->addWidget(m_client);
  // The dialog follows its layout's size hint and cannot be resized by the user; the fixed client
  // size plus a menu bar, if set, decides it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The layout reserves the menu bar's height above m_client, so item coordinates inside the client
// stay the same.
void LayoutDialog::SetMenuBar(QMenuBar* menuBar) {
  menuBar->setParent(this);
  layout()->setMenuBar(menuBar);
}

void LayoutDialog::CreateControls(std::span<const ControlSpec> table, const ControlFactory& factory) {
  // A new number starts whenever a radio button follows an entry of another kind: Radio, Radio,
  // Static, Radio gives groups 1, 1 and 2. Any other entry between two radio buttons therefore
  // splits their group.
  int radioGroup = 0;
  ControlKind previousKind = ControlKind::Static;
  for (const ControlSpec& spec : table) {
    QWidget* widget = CreateItem(spec, factory);
    if (spec.kind == ControlKind::Radio) {
      if (previousKind != ControlKind::Radio) ++radioGroup;
      widget->setProperty(kRadioGroupProperty, radioGroup);
    }
    previousKind = spec.kind;
    Place(widget, spec);
    if (spec.flags & kHidden) widget->hide();
    if (spec.flags & kDisabled) widget->setEnabled(false);
    // Lowering puts the widget beneath the siblings created so far, so a frame or strip listed
    // after its contents does not cover them.
    if (spec.kind == ControlKind::GroupBox || spec.kind == ControlKind::Tab) widget->lower();
    // Items without a number cannot be looked up and send no notifications. If a number occurs
    // twice, GetDlgItem finds the later widget.
    if (spec.id != kNoId) {
      m_items[spec.id] = widget;
      // Connecting comes after CreateItem has filled the widget, because adding the first tab
      // changes the current tab and would otherwise be reported as a user's choice.
      Connect(widget, spec.id);
    }
  }
}

QWidget* LayoutDialog::CreateItem(const ControlSpec& spec, const ControlFactory& factory) {
  const QString caption = QString::fromUtf8(spec.caption.data(), static_cast<qsizetype>(spec.caption.size()));
  switch (spec.kind) {
    case ControlKind::Static: {
      auto* label = new QLabel(m_client);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(TextAlignment(spec.flags) | Qt::AlignTop);
      label->setWordWrap(true);
      // Goes through SetStaticText so that the caption can be read back with its ampersands.
      SetStaticText(label, caption);
      return label;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(caption, m_client);
      // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
      // press whichever has the focus instead of the one flagged as default.
      button->setAutoDefault(false);
      button->setDefault((spec.flags & kDefaultButton) != 0);
      return button;
    }
    case ControlKind::CheckBox: return new QCheckBox(caption, m_client);
    case ControlKind::Radio: {
      auto* radio = new QRadioButton(caption, m_client);
      radio->setAutoExclusive(false);  // CheckDlgButton may clear any of them
      return radio;
    }
    case ControlKind::GroupBox: return new QGroupBox(caption, m_client);
    case ControlKind::ComboDropList: {
      auto* combo = new QComboBox(m_client);
      for (std::string_view item : spec.items) combo->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
      // Adding the first entry to an empty combo box selects it, so the selection is cleared once
      // the list is filled.
      combo->setCurrentIndex(-1);
      return combo;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(m_client);
      combo->setEditable(true);
      // Typing into the edit field never adds an entry, as with the platform's combo box.
      combo->setInsertPolicy(QComboBox::NoInsert);
      for (std::string_view item : spec.items) combo->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
      combo->setCurrentIndex(-1);
      return combo;
    }
    case ControlKind::Slider: {
      auto* slider = new QSlider(Qt::Horizontal, m_client);
      slider->setTickPosition(QSlider::NoTicks);
      return slider;
    }
    case ControlKind::ListBox: {
      auto* list = new QListWidget(m_client);
      list->setHorizontalScrollBarPolicy((spec.flags & kHorizontalScroll) ? Qt::ScrollBarAsNeeded
                                                                           : Qt::ScrollBarAlwaysOff);
      for (std::string_view item : spec.items) list->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
      return list;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(caption, m_client);
      edit->setAlignment(TextAlignment(spec.flags) | Qt::AlignVCenter);
      return edit;
    }
    case ControlKind::Tab: {
      // One flag alone still gives a plain TabControl.
      const bool wraps = (spec.flags & kMultiLine) != 0 && (spec.flags & kTabButtons) != 0;
      auto* tab = wraps ? new ButtonTabStrip(m_client) : new TabControl(m_client);
      for (std::string_view item : spec.items) tab->addTab(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
      return tab;
    }
    case ControlKind::Picture: {
      auto* picture = new QLabel(m_client);
      // Without a bitmap source the label stays empty and Place keeps the size from the table.
      if (factory.bitmap) picture->setPixmap(factory.bitmap(spec.resource));
      return picture;
    }
    case ControlKind::Custom:
      if (factory.custom) {
        // A factory may return null to decline an item; control then reaches the placeholder
        // below.
        if (QWidget* widget = factory.custom(spec, m_client)) return widget;
      }
      break;
  }
  // A custom item nobody can make still holds its place, so the layout stays whole.
  return new QWidget(m_client);
}

void LayoutDialog::Place(QWidget* widget, const ControlSpec& spec) {
  // Position always comes from the table. The size does too, unless a picture has a bitmap, whose
  // device-independent size is used: 200 pixels at a ratio of 2 take up 100.
  QRect rect = DluRectToPixels(spec.x, spec.y, spec.width, spec.height, m_units);
  if (auto* picture = qobject_cast<QLabel*>(widget); picture && spec.kind == ControlKind::Picture &&
                                                       !picture->pixmap().isNull()) {
    rect.setSize(picture->pixmap().deviceIndependentSize().toSize());  // a bitmap picture takes the bitmap's size
  }
  SetItemGeometry(widget, rect);
}

void LayoutDialog::Connect(QWidget* widget, int id) {
  // The first matching type decides which signal is used, so a widget gets one kind of
  // notification. Labels, group boxes and custom widgets of other types match no branch and stay
  // silent.
  if (auto* tab = qobject_cast<TabControl*>(widget)) {
    connect(tab, &TabControl::SelChange, this, [this, id] { SendNotify(id, Notify::SelChange); });
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // activated is emitted for a user's choice, even of the entry already selected, and not for
    // setCurrentIndex.
    connect(combo, &QComboBox::activated, this, [this, id](int) { SendNotify(id, Notify::SelChange); });
  } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
    // Only a move by the user notifies; SetSliderPos and range changes stay silent.
    // The slider position has already moved when the action is reported (GetSliderPos
    // reads it); its value follows after the handler.
    connect(slider, &QSlider::actionTriggered, this, [this, id](int) { SendNotify(id, Notify::Scroll); });
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    // The selection, not the current row: a list view makes its first row current, without
    // selecting it, when it gets the focus, and a list box has chosen nothing then.
    connect(list, &QListWidget::itemSelectionChanged, this, [this, id] { SendNotify(id, Notify::SelChange); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    // textEdited, unlike textChanged, is not emitted when the program calls setText.
    connect(edit, &QLineEdit::textEdited, this, [this, id](const QString&) { SendNotify(id, Notify::Change); });
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    connect(button, &QAbstractButton::clicked, this, [this, button, id] {
      // Only radio buttons carry the group property. With auto-exclusion off, a click on a checked
      // radio button would clear it, so it is checked again before the others in its group are
      // cleared. setChecked does not emit clicked, so the cleared buttons send nothing. The search
      // runs over m_items, which means a radio button needs a number to take part. The handler
      // runs last and sees the final state.
      const QVariant group = button->property(kRadioGroupProperty);
      if (group.isValid()) {
        button->setChecked(true);
        for (const auto& [otherId, other] : m_items) {
          auto* radio = qobject_cast<QAbstractButton*>(other);
          if (radio && radio != button && radio->property(kRadioGroupProperty) == group) radio->setChecked(false);
        }
      }
      SendNotify(id, Notify::Clicked);
    });
  }
}

QWidget* LayoutDialog::GetDlgItem(int id) const {
  const auto found = m_items.find(id);
  return found == m_items.end() ? nullptr : found->second;
}

// Registering the same pair again replaces the earlier handler.
void LayoutDialog::OnNotify(int id, Notify code, std::function<void()> handler) {
  m_handlers[{id, code}] = std::move(handler);
}

void LayoutDialog::SendNotify(int id, Notify code) {
  const auto found = m_handlers.find({id, code});
  // An unmapped pair or an empty function is ignored, so items need no handler.
  if (found != m_handlers.end() && found->second) found->second();
}

}  // namespace ui
