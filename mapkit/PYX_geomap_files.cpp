// Calibration and landmark files of the map module: writers and readers of
// the <geomap> and <gmlandmarks> elements, on text files and on streams.
#include "mapkit/PYX_geomap.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "corekit/PYX_filesys.h"
#include "corekit/PYX_streams.h"
#include "vcl/Cp1252.h"

namespace PYX_geomap {

namespace {

using PYX_streams::XMLEscape;
using PYX_streams::XMLUnescape;

// The tag list shared by the readers of the map module; the last entry
// stands for every other tag and for the end of the input.
constexpr std::string_view kTags[] = {"geomap",   "/geomap",   "calline",    "corners", "resolution",
                                      "gmlandmarks", "/gmlandmarks", "landmark", "calquads", "lmsymbols",
                                      "/lmsymbols",  "symbol",    "invalidtag"};
// The order matches kTags, so the index a tag reader returns can be compared with these names
// directly.
enum TagIx {
    tgGeomap, tgGeomapEnd, tgCalline, tgCorners, tgResolution, tgLandmarks, tgLandmarksEnd, tgLandmark, tgCalquads,
    tgSymbols, tgSymbolsEnd, tgSymbol, tgInvalid
};

// kElementNames is matched when reading and kElementWritten is used when writing. Both are indexed
// by the landmark element value, and the last entry is lmUserDef.
constexpr std::string_view kElementNames[] = {"cross",   "square",  "triangle", "circle",      "arrowfrom",
                                              "arrowto", "crossbox", "spade",   "user-defined"};
constexpr std::string_view kElementWritten[] = {"cross",   "square",  "triangle", "circle",      "arrowfrom",
                                                "arrowto", "crossbox", "spade",   "user-defined"};

std::string Lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = static_cast<char>(vcl::AsciiLower(static_cast<unsigned char>(c)));
    return r;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Removes spaces, tabs, carriage returns and line feeds from both ends.
std::string_view Strip(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// ---------------------------------------------------------------------------
// Numbers as written.

std::string Fixed(double v, int Decimals)
{
    // Non-finite values are written as 0. The 400-byte buffer holds the fixed form of any finite
    // double, whose integer part can have over 300 digits.
    if (!std::isfinite(v)) v = 0;
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, Decimals);
    return std::string(buf, r.ptr);
}

std::string General15(double v)
{
    // Gives fifteen significant digits, in fixed or scientific form as to_chars chooses;
    // non-finite values are written as 0.
    if (!std::isfinite(v)) v = 0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

double ScanNumber(std::string_view s, bool AllowExp, int DecSep)
{
    // The scanner counts positions from 1.
    int32_t pos = 1;
    return static_cast<double>(PYX_streams::ScanFPNum(s, AllowExp, DecSep, pos));
}

// The shortest text that the attribute reader turns back into exactly v.
// Its scanner goes through an extended intermediate, so the shortest decimal
// form is checked and, in the rare case it rounds twice, longer forms tried.
std::string ExactText(double v)
{
    // Non-finite values are written as "0". Scientific forms of 17 to 25 digits are tried in turn,
    // and if none reads back exactly, the shortest form is kept.
    if (!std::isfinite(v)) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (ScanNumber(s, true, 3) == v) return s;
    for (int p = 17; p <= 25; ++p) {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, p);
        std::string t(buf, r.ptr);
        if (ScanNumber(t, true, 3) == v) return t;
    }
    return s;
}

// ---------------------------------------------------------------------------
// Attributes: the pairs of an attribute text read in one pass, with the same
// rules as ScanForXMLAttrib (names without surrounding blanks compared in
// lower case, the first pair of a name counts, a syntax error ends the list).

struct TAttrPair {
    std::string_view Name;
    std::string_view Value;
};

// Example: lat="1.5" Class = 2 x gives the pairs (lat, 1.5), (Class, 2) and (x, empty). Blanks
// around a name are stripped, and blanks after "=" are skipped.
void SplitAttributes(std::string_view A, std::vector<TAttrPair>& Pairs)
{
    Pairs.clear();
    size_t i = 0;
    const size_t n = A.size();
    while (i < n) {
        const size_t nameStart = i;
        size_t nameEnd = n;
        bool eq = false;
        for (; i < n; ++i) {
            // A quote inside a name is a syntax error; it ends the list, and the pairs read so far
            // remain.
            if (A[i] == '"') return;
            if (A[i] == '=') {
                nameEnd = i;
                eq = true;
                ++i;
                break;
            }
        }
        TAttrPair p;
        // A name without "=" takes the rest of the text and gets an empty value.
        p.Name = Strip(A.substr(nameStart, (eq ? nameEnd : n) - nameStart));
        if (eq) {
            while (i < n && A[i] == ' ') ++i;
            if (i < n) {
                // A second "=" where the value should start ends the list.
                if (A[i] == '=') return;
                // A quoted value runs to the next quote; an unterminated quote takes the rest of
                // the text.
                if (A[i] == '"') {
                    const size_t start = ++i;
                    while (i < n && A[i] != '"') ++i;
                    p.Value = A.substr(start, i - start);
                    if (i < n) ++i;
                } else {
                    const size_t start = i;
                    // An unquoted value ends at a blank or a quote, and an "=" inside it ends the
                    // list.
                    while (i < n && A[i] != ' ' && A[i] != '"') {
                        if (A[i] == '=') return;
                        ++i;
                    }
                    p.Value = A.substr(start, i - start);
                    if (i < n) ++i;
                }
            }
        }
        Pairs.push_back(p);
    }
}

// The wanted name must already be lower case, because only Name is lowered here.
bool SameNameLower(std::string_view Name, std::string_view LowerWanted)
{
    if (Name.size() != LowerWanted.size()) return false;
    for (size_t k = 0; k < Name.size(); ++k)
        if (vcl::AsciiLower(static_cast<unsigned char>(Name[k])) != static_cast<unsigned char>(LowerWanted[k]))
            return false;
    return true;
}

// The first pair with the wanted name wins, and a missing attribute gives an empty view.
std::string_view FindAttr(const std::vector<TAttrPair>& Pairs, std::string_view LowerName)
{
    for (const TAttrPair& p : Pairs)
        if (SameNameLower(p.Name, LowerName)) return p.Value;
    return {};
}

// The value of an attribute of a start tag: without surrounding blanks,
// decoded.
std::string StartAttr(const std::vector<TAttrPair>& Pairs, std::string_view LowerName)
{
    return XMLUnescape(Strip(FindAttr(Pairs, LowerName)));
}

// True when Line is the start tag of Element with the signature and, when
// WantedId (lower case) is not empty, that identifier. Pairs receives the
// tag's attributes (views into Line), read as the attribute scanner reads
// them, so that a value can never be taken for another attribute.
bool IsStartLine(const std::string& Line, const std::string& LowerLine, std::string_view Element,
                 const std::string& WantedId, std::vector<TAttrPair>& Pairs)
{
    // A line without the signature, in any case, is never taken for a start tag.
    if (LowerLine.find("zeruzaraz") == std::string::npos) return false;
    const std::string open = "<" + std::string(Element);
    size_t from = 0, after = 0;
    for (;;) {
        const size_t at = LowerLine.find(open, from);
        if (at == std::string::npos) return false;
        after = at + open.size();
        // The element name must be followed by a blank, ">", "/" or the end of the line, so
        // "<geomapx" does not count as "<geomap". Otherwise the search resumes one character
        // later.
        if (after == LowerLine.size() || IsBlank(LowerLine[after]) || LowerLine[after] == '>' ||
            LowerLine[after] == '/')
            break;
        from = at + 1;
    }
    // The attributes run to the first ">" outside a quoted value.
    size_t end = after;
    bool quoted = false;
    // A ">" inside a quoted value does not end the tag.
    while (end < Line.size() && (quoted || Line[end] != '>')) {
        if (Line[end] == '"') quoted = !quoted;
        ++end;
    }
    std::string_view attrs = std::string_view(Line).substr(after, end - after);
    // The "/" of a self-closing tag is kept out of the last value.
    if (!attrs.empty() && attrs.back() == '/') attrs.remove_suffix(1);
    SplitAttributes(Strip(attrs), Pairs);
    // An empty wanted id accepts the first start tag with the signature, whatever its id.
    // Otherwise ids are compared after decoding, ignoring case.
    if (WantedId.empty()) return true;
    return Lower(StartAttr(Pairs, "id")) == WantedId;
}

// ---------------------------------------------------------------------------
// Inputs: lines (to find the start tag) and tags (the body).

class TFileInput {
public:
    explicit TFileInput(vcl::TTextFile& F) : f_(F) {}
    // Lines as streams are read (up to a line feed, control bytes other
    // than the tab left out), so that both forms find the same start tags.
    bool NextLine(std::string& Line)
    {
        Line.clear();
        bool any = false;
        for (;;) {
            const auto view = f_.PeekBuffer();
            // Returns false only when the file ends before any byte of a new line; a last line
            // without a line feed still counts as a line.
            if (view.empty()) return any;
            any = true;
            const void* hit = std::memchr(view.data(), '\n', view.size());
            const size_t n =
                hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - view.data()) : view.size();
            for (size_t k = 0; k < n; ++k)
                if (view[k] >= 32 || view[k] == 9) Line.push_back(static_cast<char>(view[k]));
            // The line feed is consumed but not stored, and a carriage return is dropped with the
            // other control bytes.
            f_.Advance(static_cast<int64_t>(hit ? n + 1 : n));
            if (hit) return true;
        }
    }
    int NextTag(std::string& Content, std::string& Attributes)
    {
        return PYX_streams::ReadNextTagInTextFile(f_, kTags, Content, Attributes);
    }

private:
    vcl::TTextFile& f_;
};

class TStreamInput {
public:
    explicit TStreamInput(vcl::TStream& S) : s_(S) {}
    bool NextLine(std::string& Line)
    {
        // Once the end flag is set, no more lines come. A last line with text is still returned,
        // but an empty read at the end is not.
        if (end_) return false;
        Line = PYX_streams::ReadLnStream(s_, end_, 0);
        return !(end_ && Line.empty());
    }
    int NextTag(std::string& Content, std::string& Attributes)
    {
        return PYX_streams::ReadNextTagInStream(s_, kTags, Content, Attributes);
    }

private:
    vcl::TStream& s_;
    bool end_ = false;
};

// Reads lines up to the start tag of Element with the identifier ID; the
// start line is returned in Line.
template <class In>
bool FindStart(In& in, std::string_view Element, const std::string& ID, std::string& Line, std::string& LowerLine,
               std::vector<TAttrPair>& Pairs)
{
    // The lines up to the start tag are consumed, so the tag reads that follow continue after the
    // start line.
    const std::string wanted = Lower(ID);
    while (in.NextLine(Line)) {
        LowerLine = Lower(Line);
        if (IsStartLine(Line, LowerLine, Element, wanted, Pairs)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The calibration element.

void AddLine(std::string& Out, std::string_view Line)
{
    // Every line ends with CR LF.
    Out.append(Line);
    Out.append("\r\n");
}

std::string CalText(bool CreateHeader, const std::string& ID, const TCalibData& D, TCalibModel Model)
{
    std::string out;
    if (CreateHeader) {
        AddLine(out, "<?xml version=\"1.0\"?>");
        AddLine(out, "");
        AddLine(out, "<!-- TGeoMap Calibration / PYX Component Suite -->");
    }
    // A model outside the named range is written as the biquadratic model.
    const size_t m = Model <= cmMillerCylindrical ? Model : cmBiquadraticPn;
    AddLine(out, "<geomap sig=\"ZERUZaraz\" vers=\"1.0\" id=\"" + XMLEscape(ID) + "\" model=\"" +
                     std::string(CalibModelNames[m]) + "\" map=\"" + XMLEscape(D.MapName) + "\" caption=\"" +
                     XMLEscape(D.Caption) + "\">");
    AddLine(out, "<corners>");
    std::string line;
    // The four corners go on one line as "[lat,long] " groups, each with 5 decimals.
    for (const TCoords& c : D.Corners) line += "[" + Fixed(c.Lat, 5) + "," + Fixed(c.Long, 5) + "] ";
    AddLine(out, line);
    AddLine(out, "</corners>");
    AddLine(out, "<resolution>" + Fixed(D.Resolution, 3) + "</resolution>");
    // Counts are clamped to the array limits, so the written npoints always matches the groups
    // written.
    const int32_t nl = std::clamp<int32_t>(D.NumGratLines, 0, MaxGratLines);
    for (int32_t i = 0; i < nl; ++i) {
        const TGratLine& g = D.GratLines[static_cast<size_t>(i)];
        const int32_t np = std::clamp<int32_t>(g.NumPoints, 0, MaxGratLinePoints);
        AddLine(out, std::string("<calline type=\"") + (g.Kind == gtlParallel ? "parallel" : "meridian") +
                         "\" value=\"" + General15(g.Value) + "\" npoints=\"" + std::to_string(np) + "\">");
        line.clear();
        for (int32_t k = 0; k < np; ++k) {
            const TGratLinePoint& p = g.Points[static_cast<size_t>(k)];
            line += "[" + std::to_string(p.X) + "," + std::to_string(p.Y) + "] ";
        }
        AddLine(out, line);
        AddLine(out, "</calline>");
    }
    const int32_t nc = std::clamp<int32_t>(D.NumCalPoints, 0, MaxCalPoints);
    AddLine(out, "<calquads npoints=\"" + std::to_string(nc) + "\">");
    line.clear();
    for (int32_t k = 0; k < nc; ++k) {
        const TCalPoint& p = D.CalPoints[static_cast<size_t>(k)];
        line += "[" + Fixed(p.Lat, 5) + "," + Fixed(p.Long, 5) + "," + std::to_string(p.X) + "," +
                std::to_string(p.Y) + "] ";
    }
    AddLine(out, line);
    AddLine(out, "</calquads>");
    AddLine(out, "</geomap>");
    return out;
}

// The groups "[...]" of an element's content, in order.
template <class F>
void ForEachGroup(std::string_view Content, F&& Each)
{
    // Example: "[1,2] [3,4]" gives "1,2" and then "3,4". A group without a closing "]" and
    // everything after it are ignored, and Each returning false stops the walk.
    size_t from = 0;
    for (;;) {
        const size_t open = Content.find('[', from);
        if (open == std::string_view::npos) return;
        const size_t close = Content.find(']', open + 1);
        if (close == std::string_view::npos) return;
        if (!Each(Content.substr(open + 1, close - open - 1))) return;
        from = close + 1;
    }
}

struct TCalReader {
    std::string Prefix;  // of the error messages
    bool DropShortLines; // the control drops lines of fewer than 3 points

    // Throws with the reader's prefix; the control's readers put the component name in it.
    [[noreturn]] void Fail(const std::string& What) const { throw EPYXGeoMapError(Prefix + What); }
    [[noreturn]] void Mismatch() const
    {
        Fail("specified number of calibration points and actual number does not match");
    }

    template <class In>
    bool Read(In& in, const std::string& ID, TCalibData& Out, TCalibModel& Model) const
    {
        std::string line, lower;
        std::vector<TAttrPair> start;
        // Returns false when no start tag with the signature and id is found. The result is built
        // in locals, so Out and Model change only on success, never on false or on a throw.
        if (!FindStart(in, "geomap", ID, line, lower, start)) return false;
        TCalibData d;
        const std::string model = StartAttr(start, "model");
        TCalibModel m = cmBiquadraticPn;
        // A missing or unknown model name leaves cmBiquadraticPn.
        for (size_t k = 0; k < CalibModelNames.size(); ++k)
            if (Lower(model) == CalibModelNames[k]) m = static_cast<TCalibModel>(k);
        d.MapName = StartAttr(start, "map");
        d.Caption = StartAttr(start, "caption");

        std::string content, attrs;
        std::vector<TAttrPair> pairs;
        for (;;) {
            const int ix = in.NextTag(content, attrs);
            // The body ends at </geomap>, an unknown tag or the end of the input. The known tags
            // may come in any order; repeated ones overwrite or add.
            if (ix == tgGeomapEnd || ix == tgInvalid || ix < 0) break;
            if (ix == tgCalline) {
                ReadLine(content, attrs, pairs, d);
            } else if (ix == tgCorners) {
                size_t n = 0;
                ForEachGroup(content, [&](std::string_view g) {
                    // A fifth group throws, while fewer than four leave the remaining corners as
                    // default-constructed.
                    if (n == 4) Fail("more than 4 corners");
                    const size_t comma = g.find(',');
                    const std::string_view a = g.substr(0, comma);
                    const std::string_view b = comma == std::string_view::npos ? std::string_view() : g.substr(comma + 1);
                    d.Corners[n].Lat = ScanNumber(Strip(a), true, 3);
                    d.Corners[n].Long = ScanNumber(Strip(b), true, 3);
                    ++n;
                    return true;
                });
            } else if (ix == tgResolution) {
                d.Resolution = ScanNumber(Strip(content), true, 3);
            } else if (ix == tgCalquads) {
                SplitAttributes(attrs, pairs);
                int32_t pos = 1;
                const int32_t np = PYX_streams::ScanDecimal(FindAttr(pairs, "npoints"), pos);
                // npoints must lie between 0 and MaxCalPoints, or reading fails.
                if (np < 0 || np > MaxCalPoints) Fail("invalid number of calibration points: " + std::to_string(np));
                int32_t n = 0;
                ForEachGroup(content, [&](std::string_view g) {
                    // More groups than npoints throw at once, and fewer throw after the walk.
                    if (n == np) Mismatch();
                    TCalPoint& p = d.CalPoints[static_cast<size_t>(n)];
                    int32_t q = 1;
                    // Each group is "lat,long,x,y", and each increment of q steps over a
                    // separating comma. So "47.5,8.25,120,340" gives 47.5, 8.25, 120 and 340.
                    p.Lat = static_cast<double>(PYX_streams::ScanFPNum(g, false, 1, q));
                    ++q;
                    p.Long = static_cast<double>(PYX_streams::ScanFPNum(g, false, 1, q));
                    ++q;
                    p.X = PYX_streams::ScanDecimal(g, q);
                    ++q;
                    p.Y = PYX_streams::ScanDecimal(g, q);
                    ++n;
                    return true;
                });
                if (n != np) Mismatch();
                // The count kept is the number of groups read, which equals npoints here.
                d.NumCalPoints = n;
            }
        }
        Out = std::move(d);
        Model = m;
        return true;
    }

    void ReadLine(std::string_view Content, std::string_view Attrs, std::vector<TAttrPair>& Pairs,
                  TCalibData& D) const
    {
        SplitAttributes(Attrs, Pairs);
        const std::string type = Lower(FindAttr(Pairs, "type"));
        TGratLine g;
        // Any other type, including a missing one, throws.
        if (type == "parallel") g.Kind = gtlParallel;
        else if (type == "meridian") g.Kind = gtlMeridian;
        else Fail("invalid type of graticule line: type=\"" + type + "\"");
        g.Value = ScanNumber(FindAttr(Pairs, "value"), true, 3);
        int32_t pos = 1;
        const int32_t np = PYX_streams::ScanDecimal(FindAttr(Pairs, "npoints"), pos);
        if (np < 0 || np > MaxGratLinePoints)
            Fail("invalid number of points on a graticule line: " + std::to_string(np));
        int32_t n = 0;
        // Each group is "x,y". Y is scanned from the character after the first comma, which in
        // 1-based positions is the comma index plus 2: in "12,34" the comma is at index 2, so Y is
        // scanned from position 4, giving 34.
        ForEachGroup(Content, [&](std::string_view grp) {
            if (n == np) Mismatch();
            TGratLinePoint& p = g.Points[static_cast<size_t>(n)];
            int32_t q = 1;
            p.X = PYX_streams::ScanDecimal(grp, q);
            const size_t comma = grp.find(',');
            if (comma != std::string_view::npos) {
                q = static_cast<int32_t>(comma) + 2;
                p.Y = PYX_streams::ScanDecimal(grp, q);
            }
            ++n;
            return true;
        });
        if (n != np) Mismatch();
        g.NumPoints = n;
        // The control's reader skips lines of fewer than 3 points, and they do not count towards
        // the limit; the free reader keeps them.
        if (DropShortLines && n < 3) return;
        // A line beyond MaxGratLines throws.
        if (D.NumGratLines == MaxGratLines) Fail("more than " + std::to_string(MaxGratLines) + " graticule lines");
        D.GratLines[static_cast<size_t>(D.NumGratLines++)] = g;
    }
};

// The free functions use the generic prefix and keep short lines.
TCalReader FreeReader() { return TCalReader{"ParseCalibData: ", false}; }

// ---------------------------------------------------------------------------
// The landmark element.

std::string LandmarkLine(const TLandMark& L)
{
    // An element value out of range is written under the first name.
    const size_t el = L.Element <= lmUserDef ? L.Element : 0;
    std::string s;
    s.reserve(220);
    s += "<landmark lat=\"";
    // ExactText makes the reader return the very same doubles.
    s += ExactText(L.Lat);
    s += "\" long=\"";
    s += ExactText(L.Long);
    s += "\" height=\"";
    s += ExactText(L.Height);
    s += "\" class=\"";
    s += std::to_string(L.Class);
    s += "\" usertag=\"";
    s += std::to_string(L.UserTag);
    s += "\" colorfg=\"";
    // Colours are written as 8 hex digits.
    s += numkit::Hex(L.ColorFg, 8);
    s += "\" colorbg=\"";
    s += numkit::Hex(L.ColorBg, 8);
    s += "\" size=\"";
    s += std::to_string(L.Size);
    s += "\" transp=\"";
    s += L.Transp ? "TRUE" : "FALSE";
    s += "\" dir=\"";
    s += std::to_string(L.Dir);
    s += "\" leng=\"";
    s += std::to_string(L.Leng);
    s += "\" element=\"";
    s += kElementWritten[el];
    s += "\" />\r\n";
    return s;
}

template <class Sink>
void WriteLandmarks(Sink&& Put, bool CreateHeader, const std::string& ID, const std::vector<TLandMark>& Marks)
{
    std::string out;
    if (CreateHeader) {
        AddLine(out, "<?xml version=\"1.0\"?>");
        AddLine(out, "");
        AddLine(out, "<!-- TGeoMap Landmarks / PYX Component Suite -->");
    }
    AddLine(out, "<gmlandmarks sig=\"ZERUZaraz\" vers=\"1.0\" id=\"" + XMLEscape(ID) + "\">");
    for (const TLandMark& L : Marks) {
        out += LandmarkLine(L);
        // The text goes to the sink each time it passes 60000 characters, so a long list is
        // written in pieces rather than built whole.
        if (out.size() > 60000) {
            Put(out);
            out.clear();
        }
    }
    AddLine(out, "</gmlandmarks>");
    Put(out);
}

int32_t AttrInt(const std::vector<TAttrPair>& Pairs, std::string_view Name)
{
    int32_t pos = 1;
    return PYX_streams::ScanDecimal(FindAttr(Pairs, Name), pos);
}

TLandMark LandmarkFromAttributes(const std::vector<TAttrPair>& Pairs)
{
    TLandMark L;
    L.Lat = ScanNumber(FindAttr(Pairs, "lat"), true, 3);
    L.Long = ScanNumber(FindAttr(Pairs, "long"), true, 3);
    L.Height = ScanNumber(FindAttr(Pairs, "height"), true, 3);
    L.Class = static_cast<uint8_t>(AttrInt(Pairs, "class"));
    L.UserTag = AttrInt(Pairs, "usertag");
    int32_t pos = 1;
    L.ColorFg = PYX_streams::ScanHex(FindAttr(Pairs, "colorfg"), pos);
    pos = 1;
    L.ColorBg = PYX_streams::ScanHex(FindAttr(Pairs, "colorbg"), pos);
    L.Size = AttrInt(Pairs, "size");
    // Transp is true when the decoded value contains "true" in any case.
    L.Transp = Lower(XMLUnescape(FindAttr(Pairs, "transp"))).find("true") != std::string::npos;
    L.Dir = AttrInt(Pairs, "dir");
    L.Leng = AttrInt(Pairs, "leng");
    const std::string el = Lower(XMLUnescape(FindAttr(Pairs, "element")));
    // Unknown element names fall back to lmCross.
    L.Element = lmCross;
    for (size_t k = 0; k < std::size(kElementNames); ++k)
        if (el == kElementNames[k]) L.Element = static_cast<TLandMarkElement>(k);
    // Ident and Date are not stored in the file, so they are reset.
    L.Ident.clear();
    L.Date = 0;
    return L;
}

template <class In>
bool ReadLandmarks(In& in, const std::string& ID, std::vector<TLandMark>& Marks)
{
    std::string line, lower;
    std::vector<TAttrPair> start;
    if (!FindStart(in, "gmlandmarks", ID, line, lower, start)) return false;
    std::vector<TLandMark> read;
    read.reserve(1000);
    std::string content, attrs;
    std::vector<TAttrPair> pairs;
    for (;;) {
        const int ix = in.NextTag(content, attrs);
        // The element ends at its own end tag, or with an enclosing one.
        if (ix == tgGeomapEnd || ix == tgLandmarksEnd || ix == tgInvalid || ix < 0) break;
        // Tags other than landmark inside the element are skipped.
        if (ix != tgLandmark) continue;
        SplitAttributes(attrs, pairs);
        read.push_back(LandmarkFromAttributes(pairs));
    }
    // Marks is replaced only once a start tag has been found; an element without landmarks then
    // gives an empty list.
    Marks = std::move(read);
    return true;
}

// The directory part of a file name, with its trailing separator ("" when
// none).
std::string DirectoryOf(const std::string& FileName)
{
    const size_t slash = FileName.rfind('/');
    return slash == std::string::npos ? std::string() : FileName.substr(0, slash + 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Free functions.

void WriteRawCalDataToOpenXMLFile(vcl::TTextFile& F, bool CreateHeader, const std::string& ID,
                                  const TCalibData& Data, TCalibModel Model)
{
    // The whole element is built by CalText and written in one call.
    F.Write(CalText(CreateHeader, ID, Data, Model));
}

void WriteRawCalDataToStream(vcl::TStream& Stream, bool CreateHeader, const std::string& ID,
                             const TCalibData& Data, TCalibModel Model)
{
    Stream.WriteBuffer(CalText(CreateHeader, ID, Data, Model));
}

bool ParseCalibData(const std::string& FileName, const std::string& ID, TCalibData& Data, TCalibModel& Model)
{
    vcl::TTextFile f(FileName);
    try {
        // A file that cannot be opened gives false instead of an exception; parse errors still
        // throw.
        f.Reset();
    } catch (const vcl::EInOutError&) {
        return false;
    }
    TFileInput in(f);
    const bool found = FreeReader().Read(in, ID, Data, Model);
    f.Close();
    return found;
}

bool ParseCalibData(vcl::TStream& Stream, const std::string& ID, TCalibData& Data, TCalibModel& Model)
{
    TStreamInput in(Stream);
    return FreeReader().Read(in, ID, Data, Model);
}

void WriteLandMarksToOpenXMLFile(vcl::TTextFile& F, bool CreateHeader, const std::string& ID,
                                 const std::vector<TLandMark>& Marks)
{
    WriteLandmarks([&](const std::string& s) { F.Write(s); }, CreateHeader, ID, Marks);
}

void WriteLandMarksToStream(vcl::TStream& Stream, bool CreateHeader, const std::string& ID,
                            const std::vector<TLandMark>& Marks)
{
    WriteLandmarks([&](const std::string& s) { Stream.WriteBuffer(s); }, CreateHeader, ID, Marks);
}

bool ReadLandMarksFromOpenXMLFile(vcl::TTextFile& F, const std::string& ID, std::vector<TLandMark>& Marks)
{
    TFileInput in(F);
    return ReadLandmarks(in, ID, Marks);
}

bool ReadLandMarksFromStream(vcl::TStream& Stream, const std::string& ID, std::vector<TLandMark>& Marks)
{
    TStreamInput in(Stream);
    return ReadLandmarks(in, ID, Marks);
}

// ---------------------------------------------------------------------------
// The map control.

void TGeoMap::WriteCalDataToOpenXMLFile(vcl::TTextFile& F, bool CreateHeader, const std::string& ID)
{
    // Extents and resolution are recomputed before writing, so the file holds the current fit. The
    // map name written is the control's own map name.
    calib_.CalcExtentsAndResolution();
    TCalibData d = calib_.GetCalibData();
    d.MapName = mapImgName_;
    WriteRawCalDataToOpenXMLFile(F, CreateHeader, ID, d, calib_.GetCalibModel());
}

void TGeoMap::SaveCalDataAsXML(const std::string& FileName, const std::string& ID)
{
    vcl::TTextFile f(FileName);
    f.Rewrite();
    WriteCalDataToOpenXMLFile(f, true, ID);
    f.Close();
}

void TGeoMap::SaveCalDataAsXML(vcl::TStream& Stream, const std::string& ID)
{
    // Same as the text-file writer, but the header is always included.
    calib_.CalcExtentsAndResolution();
    TCalibData d = calib_.GetCalibData();
    d.MapName = mapImgName_;
    WriteRawCalDataToStream(Stream, true, ID, d, calib_.GetCalibModel());
}

// Takes a calibration read from a file: the model and the record, then the
// map image it names (whose size refits the models); the corners and the
// resolution stay as read.
bool TGeoMap::CommitCalData(TCalibData& Data, TCalibModel Model)
{
    // The model is set first, then the record. Loading the named image resizes the calibration,
    // which can change the record, so Data is set again if it differs, which keeps the corners and
    // the resolution as read.
    calib_.SetCalibModel(Model);
    calib_.SetCalibData(Data);
    if (!Data.MapName.empty()) {
        SetMapImgName(Data.MapName);
        if (!(calib_.GetCalibData() == Data)) calib_.SetCalibData(Data);
    }
    Changed();
    // The result tells whether the model is valid, not whether the map image loaded.
    return calib_.GetModelValid(Model);
}

namespace {

// A map name without a directory is looked for beside the calibration file.
void MapBesideFile(TCalibData& D, const std::string& CalFile)
{
    // Empty and absolute names stay as they are. A relative name is rewritten only when it does
    // not exist from the working directory but does exist beside the calibration file; for example
    // "maps/area.xml" naming "area.bmp" gives "maps/area.bmp".
    if (D.MapName.empty() || D.MapName.front() == '/') return;
    const std::string dir = DirectoryOf(CalFile);
    if (dir.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(D.MapName, ec) && std::filesystem::exists(dir + D.MapName, ec))
        D.MapName = dir + D.MapName;
}

} // namespace

bool TGeoMap::ReadCalDataFromOpenXMLFile(vcl::TTextFile& F, const std::string& ID)
{
    // The control's reader puts the component name in its error messages and drops short graticule
    // lines.
    TCalReader r{"Component \"" + GetName() + "\": ", true};
    TFileInput in(F);
    TCalibData d;
    TCalibModel m = cmBiquadraticPn;
    if (!r.Read(in, ID, d, m)) return false;
    const std::string written = d.MapName;
    // The map is resolved against the path of the file being read.
    MapBesideFile(d, F.GetFileName());
    TCalibData load = d;
    const bool ok = CommitCalData(load, m);
    // The record keeps the name as written in the file.
    if (written != d.MapName) calib_.SetMapName(written);
    return ok;
}

bool TGeoMap::LoadCalDataFromXML(const std::string& FileName, const std::string& ID)
{
    vcl::TTextFile f(FileName);
    try {
        f.Reset();
    } catch (const vcl::EInOutError&) {
        return false;
    }
    bool ok = false;
    // On a throw the file is closed and the exception passed on; otherwise it is closed before
    // returning.
    try {
        ok = ReadCalDataFromOpenXMLFile(f, ID);
    } catch (...) {
        f.Close();
        throw;
    }
    f.Close();
    return ok;
}

bool TGeoMap::LoadCalDataFromXML(vcl::TStream& Stream, const std::string& ID)
{
    TCalReader r{"Component \"" + GetName() + "\": ", true};
    TStreamInput in(Stream);
    TCalibData d;
    TCalibModel m = cmBiquadraticPn;
    // A stream has no directory, so the map name is used as written.
    if (!r.Read(in, ID, d, m)) return false;
    return CommitCalData(d, m);
}

void TGeoMap::WriteLandMarksToOpenXMLFile(vcl::TTextFile& F, bool CreateHeader, const std::string& ID) const
{
    PYX_geomap::WriteLandMarksToOpenXMLFile(F, CreateHeader, ID, landmarks_);
}

void TGeoMap::SaveLandmarks(const std::string& FileName, const std::string& ID) const
{
    vcl::TTextFile f(FileName);
    f.Rewrite();
    WriteLandMarksToOpenXMLFile(f, true, ID);
    f.Close();
}

bool TGeoMap::ReadLandMarksFromOpenXMLFile(vcl::TTextFile& F, const std::string& ID)
{
    // While landmarkBusy_ is set, reading is refused and the list is kept.
    if (landmarkBusy_) return false;
    std::vector<TLandMark> read;
    // The list is replaced only when the element was found.
    if (!PYX_geomap::ReadLandMarksFromOpenXMLFile(F, ID, read)) return false;
    landmarks_ = std::move(read);
    // The positions kept for painting belong to the old list.
    Changed();
    return true;
}

bool TGeoMap::LoadLandMarks(const std::string& FileName, const std::string& ID)
{
    vcl::TTextFile f(FileName);
    try {
        f.Reset();
    } catch (const vcl::EInOutError&) {
        return false;
    }
    const bool ok = ReadLandMarksFromOpenXMLFile(f, ID);
    f.Close();
    return ok;
}

void TGeoMap::SetCalDatName(const std::string& FileName)
{
    std::error_code ec;
    // An existing file is loaded under the empty id, which accepts any id. An empty or missing
    // name empties the map but leaves the calibration and calDatName_ as they were.
    if (!FileName.empty() && std::filesystem::is_regular_file(FileName, ec)) {
        calDatName_ = FileName;
        LoadCalDataFromXML(FileName, "");
    } else {
        EmptyMap();
    }
    Changed();
}

} // namespace PYX_geomap
