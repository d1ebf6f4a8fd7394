/*
 * Splits tagged label text into plain text and the style spans that cover it. ParseRichText scans
 * once, copying ordinary bytes to the output and letting each recognised tag change the current
 * style, from which a new span is opened when needed. Values go through ParseLength and
 * ParseColor, and a failure there makes the whole tag ordinary text. A last pass joins the spans
 * end to end, so they tile the plain text without gaps.
 */
#include "engine/ui/rich_text.h"

#include <charconv>
#include <cstdlib>

namespace mw {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
  return s;
}

// A bare number counts as pixels: "24" and "24px" are the same, "50%" gives 50 in Percent and
// "1.5em" gives 1.5 in Ems.
std::optional<TagLength> ParseLength(std::string_view s) {
  s = Trim(s);
  TagLength out;
  out.unit = TagLength::Pixels;
  if (s.ends_with("%")) {
    out.unit = TagLength::Percent;
    s.remove_suffix(1);
  } else if (s.ends_with("px")) {
    s.remove_suffix(2);
  } else if (s.ends_with("em")) {
    out.unit = TagLength::Ems;
    s.remove_suffix(2);
  }
  if (s.empty()) return std::nullopt;
  // strtof needs a terminated string, which a view into the label text is not.
  const std::string num(s);
  char* end = nullptr;
  out.value = std::strtof(num.c_str(), &end);
  // The whole number must be consumed. "12 px" fails, because the space left before the unit stops
  // strtof early.
  if (end != num.c_str() + num.size()) return std::nullopt;
  return out;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> ParseColor(std::string_view s) {
  s = Trim(s);
  if (s.starts_with("#")) {
    s.remove_prefix(1);
    std::vector<int> d;
    for (char c : s) {
      if (Hex(c) < 0) return std::nullopt;
      d.push_back(Hex(c));
    }
    // Reads digits i and i + 1, so it may run only after the size checks below. "80" gives 128 /
    // 255, about 0.5.
    auto byte = [&](int i) { return (d[i] * 16 + d[i + 1]) / 255.0f; };
    // One digit spans the full range by itself: f is 15 / 15 = 1, the same as ff in the long form.
    if (d.size() == 3) return Color{d[0] / 15.0f, d[1] / 15.0f, d[2] / 15.0f, 1};
    if (d.size() == 6) return Color{byte(0), byte(2), byte(4), 1};
    if (d.size() == 8) return Color{byte(0), byte(2), byte(4), byte(6)};
    return std::nullopt;
  }
  static const std::pair<const char*, Color> kNames[] = {
      {"white", {1, 1, 1, 1}},     {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
      {"green", {0, 1, 0, 1}},     {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.5f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
  };
  for (auto& [n, c] : kNames)
    if (s == n) return c;
  return std::nullopt;
}

RichText ParseRichText(std::string_view text, bool tags, FontStyle base) {
  RichText out;
  TextSpanStyle cur;
  cur.style = base;
  // Counters rather than flags, so the inner closing tag of two nested <b> leaves the text bold. A
  // closing tag too many is dropped without going below zero.
  int bold = 0, italic = 0;
  std::vector<Color> colors;
  std::vector<TagLength> sizes;
  auto restyle = [&] {
    // Bold wins when both are open; with neither, the style returns to base.
    cur.style = bold > 0 ? FontStyle::Bold : italic > 0 ? FontStyle::Italic : base;
    cur.color = colors.empty() ? std::nullopt : std::optional<Color>(colors.back());
    cur.size = sizes.empty() ? TagLength{} : sizes.back();
  };
  auto open = [&] {
    if (!out.spans.empty() && out.spans.back().style == cur) return;
    if (!out.spans.empty() && out.spans.back().begin == out.plain.size()) {
      out.spans.back().style = cur;  // nothing was written in the previous style
      // In "a<b></b>c" the bold span is still empty when </b> arrives. It takes the old style
      // back, equals the span before it and is removed, leaving one span for "ac".
      if (out.spans.size() > 1 && out.spans[out.spans.size() - 2].style == cur) out.spans.pop_back();
      return;
    }
    out.spans.push_back({out.plain.size(), out.plain.size(), cur});
  };
  // Later code uses spans.back() unchecked, so one span must exist even for empty text.
  out.spans.push_back({0, 0, cur});
  for (size_t i = 0; i < text.size();) {
    if (tags && text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        const bool closing = tag.starts_with("/");
        if (closing) tag.remove_prefix(1);
        std::string_view name = tag, value;
        if (size_t eq = tag.find('='); eq != std::string_view::npos) {
          name = tag.substr(0, eq);
          value = tag.substr(eq + 1);
        }
        bool known = true;
        if (name == "b" && value.empty()) {
          bold += closing ? (bold > 0 ? -1 : 0) : 1;
        } else if (name == "i" && value.empty()) {
          italic += closing ? (italic > 0 ? -1 : 0) : 1;
        } else if (name == "br" && !closing && value.empty()) {
          // The span's end is not moved here; the final pass closes that gap.
          out.plain += '\n';
        } else if (name == "color") {
          if (closing) {
            if (!colors.empty()) colors.pop_back();
          } else if (auto c = ParseColor(value)) {
            colors.push_back(*c);
          } else {
            known = false;
          }
        } else if (name == "size") {
          if (closing) {
            if (!sizes.empty()) sizes.pop_back();
          } else if (auto l = ParseLength(value)) {
            sizes.push_back(*l);
          } else {
            known = false;
          }
        } else if (name == "line-height" || name == "indent") {
          // Unlike colour and size these do not nest: a closing tag goes straight back to none,
          // not to an outer value.
          TagLength& target = name == "indent" ? cur.indent : cur.lineHeight;
          if (closing) {
            target = {};
          } else if (auto l = ParseLength(value)) {
            target = *l;
          } else {
            known = false;
          }
        } else {
          known = false;
        }
        if (known) {
          restyle();
          open();
          i = close + 1;
          continue;
        }
      }
    }
    // Also takes the '<' of an unknown tag, one byte only, so the scan goes on inside it: in
    // "<x<b>" the text "<x" is kept and <b> still works.
    out.plain += text[i++];
    out.spans.back().end = out.plain.size();
  }
  for (auto& s : out.spans) s.end = std::max(s.end, s.begin);
  for (size_t k = 0; k + 1 < out.spans.size(); ++k) out.spans[k].end = out.spans[k + 1].begin;
  out.spans.back().end = out.plain.size();
  return out;
}

}  // namespace mw
