/*
 * Control is a node in a tree of widgets in which each parent owns its children. Each setter
 * stores its value and then calls Changed, which passes the kind of change to the attached
 * NativeControl when there is one. Without a native the control is plain data. With one, an edit
 * box's text and the focus are read back from the native rather than from the stored fields.
 */
#include "platform/Controls.h"

namespace platform {

using Change = NativeControl::Change;

// Colours and font are copied once, here; a later change to the parent does not reach children
// already built.
Control::Control(ControlKind kind, Control* parent, int id) : kind_(kind), parent_(parent), id_(id) {
  // A control takes over its parent's colours and font when it is built.
  if (parent != nullptr) {
    color_ = parent->color_;
    fontColor_ = parent->fontColor_;
    hasFont_ = parent->hasFont_;
  }
  // Defaults by kind: edit boxes and flat buttons are tab stops, and progress bars have no border.
  if (kind == ControlKind::Edit || kind == ControlKind::FlatButton) tabStop_ = true;
  if (kind == ControlKind::ProgressBar) border_ = false;
}

Control::~Control() {
  // Children are cleared first, so their natives are destroyed before this control's own native.
  children_.clear();
  native_.reset();
}

Control* Control::Add(ControlKind kind, int id) {
  // The parent keeps ownership; the returned pointer stays valid while the parent lives, since
  // children_ holds unique_ptrs.
  children_.push_back(std::make_unique<Control>(kind, this, id));
  return children_.back().get();
}

Control& Control::Root() {
  Control* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return *c;
}

void Control::Changed(Change change) {
  // Headless, a setter only stores its value.
  if (native_) native_->Apply(change);
}

void Control::SetBounds(int left, int top, int width, int height) {
  bounds_ = Rect{left, top, width, height};
  Changed(Change::Bounds);
}

void Control::SetAlign(Align align) {
  align_ = align;
  Changed(Change::Bounds);
}

void Control::SetAutoSize(bool on) {
  autoSize_ = on;
  Changed(Change::Bounds);
}

// Setting what is already shown changes nothing on the screen; skipping it
// spares a repaint per progress report. An edit box's text is the user's, so
// it is always set.
void Control::SetText(const std::string& text) {
  if (text == text_ && kind_ != ControlKind::Edit) return;
  text_ = text;
  Changed(Change::Text);
}

std::string Control::Text() const {
  // What the user typed lives in the native edit box, not in text_, which holds only what SetText
  // last set.
  if (native_ && kind_ == ControlKind::Edit) return native_->ReadText();
  return text_;
}

void Control::SetColor(ColorValue color) {
  color_ = color;
  Changed(Change::Colors);
}

void Control::SetFontColor(ColorValue color) {
  fontColor_ = color;
  // hasFont_ marks that a font was chosen, so children built after this inherit it.
  hasFont_ = true;
  Changed(Change::Font);
}

void Control::SetBold(bool bold) {
  bold_ = bold;
  hasFont_ = true;
  Changed(Change::Font);
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  Changed(Change::Visible);
}

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Changed(Change::Enabled);
}

void Control::SetFocus() {
  if (!native_) {
    // Headless: one focused control per form.
    Control& root = Root();
    // A local struct is used because a lambda cannot call itself. Clear walks the whole tree from
    // the root and spares only this control.
    struct Walker {
      static void Clear(Control& c, Control* keep) {
        if (&c != keep) c.focused_ = false;
        for (const auto& child : c.children_) Clear(*child, keep);
      }
    };
    Walker::Clear(root, this);
  }
  // With a native, Focused asks the native instead, so this flag only records the request.
  focused_ = true;
  Changed(Change::Focus);
}

bool Control::Focused() const {
  if (native_) return native_->HasFocus();
  return focused_;
}

void Control::SetTabStop(bool on) {
  tabStop_ = on;
  Changed(Change::Style);
}

void Control::SetBorder(bool on) {
  border_ = on;
  Changed(Change::Style);
}

void Control::SetTransparent(bool on) {
  transparent_ = on;
  Changed(Change::Style);
}

void Control::SetDoubleBuffered(bool on) {
  doubleBuffered_ = on;
  Changed(Change::Style);
}

void Control::SetMaximizeBox(bool on) {
  maximizeBox_ = on;
  Changed(Change::Style);
}

void Control::SetShadow(int depth, ColorValue color) {
  shadowDepth_ = depth;
  shadowColor_ = color;
  Changed(Change::Colors);
}

void Control::SetTextAlign(TextAlign horizontal, VerticalAlign vertical) {
  textAlign_ = horizontal;
  verticalAlign_ = vertical;
  Changed(Change::Style);
}

void Control::SetGradient(ColorValue top, ColorValue bottom) {
  gradientTop_ = top;
  gradientBottom_ = bottom;
  Changed(Change::Colors);
}

void Control::SetPasswordChar(char c) {
  passwordChar_ = c;
  Changed(Change::PasswordChar);
}

void Control::SetFlat(bool on, int shiftX, int shiftY) {
  flat_ = on;
  shiftX_ = shiftX;
  shiftY_ = shiftY;
  Changed(Change::Style);
}

// Nothing to push: the window asks when it is clicked.
void Control::SetFocusOnClick(bool on) { focusOnClick_ = on; }

void Control::SetPosition(int position) {
  // An unchanged position is skipped, as in SetText.
  if (position == position_) return;
  position_ = position;
  Changed(Change::Progress);
}

void Control::SetBarColor(ColorValue color) {
  barColor_ = color;
  Changed(Change::Colors);
}

void Control::LoadRichText(const std::string& rtf, bool replaceAll) {
  // The local copy follows the same append-or-replace rule as the native one.
  richContent_ = replaceAll ? rtf : richContent_ + rtf;
  if (native_) native_->LoadRichText(rtf, replaceAll);
}

void Control::AppendPlainText(const std::string& text) {
  richContent_ += text;
  if (native_) native_->AppendPlainText(text);
}

void Control::SetCaret(int position) {
  // Headless, the caret is not recorded.
  if (native_) native_->SetCaret(position);
}

void Control::Invalidate() { Changed(Change::Repaint); }

// Only stores the native; nothing is applied to it here, so Apply runs for later changes only.
void Control::AttachNative(std::unique_ptr<NativeControl> native) { native_ = std::move(native); }

}  // namespace platform
