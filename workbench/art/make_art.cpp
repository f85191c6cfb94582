// Paints the program's own art at build time: the 640 x 480, 256-colour
// picture of the splash and About windows, and the main window's 32 x 32,
// 16-colour icon; apart, its other renditions for the desktop's menus.
// Usage: make_art <output folder> [desktop-icons <size>...]
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// A ridge line across the picture by midpoint displacement, from a fixed seed
// so that every build paints the same picture.
std::vector<double> Ridge(int width, double base, double roughness, unsigned seed)
{
    // The size is rounded up to a power of two so that every halving lands on whole indices; a
    // width of 640 gives 1024, with 1025 heights.
    int size = 1;
    while (size < width)
        size *= 2;
    // Both ends are never displaced and stay at `base`; every other point is set from the two
    // points around it.
    std::vector<double> heights(size + 1, base);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-1.0, 1.0);
    double amplitude = roughness;
    // Each pass sets the midpoints of spans `step` long: first x 512 from 0 and 1024 with full
    // roughness, then x 256 and 768 with 0.55 of it, down to spans of 2.
    for (int step = size; step > 1; step /= 2) {
        for (int x = step / 2; x < size; x += step)
            heights[x] = (heights[x - step / 2] + heights[x + step / 2]) / 2 + jitter(random) * amplitude;
        amplitude *= 0.55;
    }
    // Trimmed to width + 1 entries so that Silhouette can read x from 0 to width inclusive.
    heights.resize(width + 1);
    return heights;
}

// A filled shape from the bottom left up along the ridge to the bottom right; `ridge` must hold at
// least width + 1 heights.
QPainterPath Silhouette(const std::vector<double>& ridge, int width, int height)
{
    QPainterPath path;
    path.moveTo(0, height);
    for (int x = 0; x <= width; ++x)
        path.lineTo(x, ridge[x]);
    path.lineTo(width, height);
    path.closeSubpath();
    return path;
}

// `s` is half the span, and the wingtips sit at plus and minus s, so the bird is `span` wide; it
// reaches from 0.35 s above the centre to the tail at 0.45 s below it.
QPainterPath Kestrel(QPointF centre, double span)
{
    // Wings swept back and a fanned tail, seen from below.
    const double s = span / 2;
    QPainterPath bird;
    bird.moveTo(centre + QPointF(0, -0.10 * s));
    bird.cubicTo(centre + QPointF(-0.35 * s, -0.35 * s), centre + QPointF(-0.7 * s, -0.30 * s),
                 centre + QPointF(-1.0 * s, -0.05 * s));
    bird.cubicTo(centre + QPointF(-0.65 * s, -0.12 * s), centre + QPointF(-0.35 * s, 0.02 * s),
                 centre + QPointF(-0.10 * s, 0.08 * s));
    bird.lineTo(centre + QPointF(-0.12 * s, 0.45 * s));
    bird.lineTo(centre + QPointF(0.12 * s, 0.45 * s));
    bird.lineTo(centre + QPointF(0.10 * s, 0.08 * s));
    bird.cubicTo(centre + QPointF(0.35 * s, 0.02 * s), centre + QPointF(0.65 * s, -0.12 * s),
                 centre + QPointF(1.0 * s, -0.05 * s));
    bird.cubicTo(centre + QPointF(0.7 * s, -0.30 * s), centre + QPointF(0.35 * s, -0.35 * s),
                 centre + QPointF(0, -0.10 * s));
    bird.addEllipse(centre + QPointF(0, -0.16 * s), 0.07 * s, 0.09 * s);
    return bird;
}

// The picture is painted for 640 pixels across; `k` scales it to `width`.

void PaintSky(QPainter& p, double k, int width, int height, bool withStars)
{
    // The gradient ends at 260 * k; below that, Qt's default padding keeps the final orange, which
    // the mountains and dunes then cover.
    QLinearGradient sky(0, 0, 0, 260 * k);
    sky.setColorAt(0.00, QColor(8, 10, 40));
    sky.setColorAt(0.40, QColor(52, 28, 92));
    sky.setColorAt(0.72, QColor(176, 60, 92));
    sky.setColorAt(1.00, QColor(255, 156, 66));
    p.fillRect(QRectF(0, 0, width, height), sky);

    if (withStars) {
        // Seed 7 places the 90 stars the same way on every build, all within the top 130 * k
        // pixels.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(0, width), y(0, 130 * k), bright(120, 255);
        for (int i = 0; i < 90; ++i) {
            const int b = static_cast<int>(bright(random));
            p.setPen(Qt::NoPen);
            // Blue is 20 above red and green, clamped to 255, for a cool tint.
            p.setBrush(QColor(b, b, std::min(255, b + 20)));
            p.drawEllipse(QPointF(x(random), y(random)), 0.8, 0.8);
        }
    }
}

void PaintSun(QPainter& p, double k)
{
    // The sun sits at (210, 214) on the 640-wide picture, low on the left, where the dunes are
    // lit.
    const QPointF sun(210 * k, 214 * k);
    QRadialGradient glow(sun, 190 * k);
    glow.setColorAt(0.0, QColor(255, 240, 180, 230));
    glow.setColorAt(0.3, QColor(255, 170, 70, 120));
    glow.setColorAt(1.0, QColor(255, 120, 60, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // The glow fades to fully transparent at its rim, and the disc is drawn over it.
    p.drawEllipse(sun, 190 * k, 190 * k);
    QRadialGradient disc(sun, 52 * k);
    disc.setColorAt(0.0, QColor(255, 252, 225));
    disc.setColorAt(0.8, QColor(255, 214, 120));
    disc.setColorAt(1.0, QColor(255, 170, 70));
    p.setBrush(disc);
    p.drawEllipse(sun, 52 * k, 52 * k);
}

// Far mountains in haze, then nearer mesas.
void PaintMountains(QPainter& p, double k, int width, int height)
{
    // `base` and `roughness` feed Ridge in 640-wide units, and `seed` fixes each range's shape.
    struct Range {
        double base, roughness;
        unsigned seed;
        double shadeTop, shadeBottom; // where the colour goes from `high` to `low`
        QColor high, low;
    };
    // The far, paler and higher range is drawn first, then the nearer, darker one in front of it.
    const Range ranges[] = {
        {222, 30, 11, 180, 280, QColor(128, 58, 98), QColor(86, 36, 80)},
        {252, 22, 23, 230, 300, QColor(66, 26, 58), QColor(40, 16, 40)},
    };
    for (const Range& range : ranges) {
        const auto ridge = Ridge(width, range.base * k, range.roughness * k, range.seed);
        QLinearGradient shade(0, range.shadeTop * k, 0, range.shadeBottom * k);
        shade.setColorAt(0, range.high);
        shade.setColorAt(1, range.low);
        p.setBrush(shade);
        // No pen is set here; PaintSun left Qt::NoPen, so PaintScene's order is what keeps these
        // shapes and the dunes and kestrels without outlines.
        p.drawPath(Silhouette(ridge, width, height));
    }
}

// Dunes, lit from the low sun on the left and falling into shadow, and the
// dusk darkening towards the bottom.
void PaintDunes(QPainter& p, double k, int width, int height)
{
    struct Dune {
        double crest, swell, phase;
        QColor lit, shade;
    };
    // Painted from back to front: each lower crest is nearer and covers the dune behind it.
    const Dune dunes[] = {
        {282, 14, 0.4, QColor(214, 120, 58), QColor(70, 30, 40)},
        {322, 20, 1.9, QColor(160, 78, 44), QColor(44, 18, 32)},
        {372, 26, 3.1, QColor(96, 42, 34), QColor(24, 10, 22)},
        {430, 22, 4.6, QColor(46, 20, 28), QColor(12, 6, 14)},
    };
    for (const Dune& dune : dunes) {
        QPainterPath path;
        path.moveTo(0, height);
        // Sampled every 2 pixels: a broad swell of 5 radians over the width plus a quarter-height
        // ripple of 13; for the first dune at x 0, y is 282 + 14 sin 0.4 + 3.5 sin 0.8, about 290.
        for (int x = 0; x <= width; x += 2) {
            const double t = x / static_cast<double>(width);
            const double y = dune.crest * k + std::sin(t * 5.0 + dune.phase) * dune.swell * k +
                             std::sin(t * 13.0 + dune.phase * 2) * dune.swell * 0.25 * k;
            path.lineTo(x, y);
        }
        path.lineTo(width, height);
        path.closeSubpath();
        // A horizontal gradient puts the lit colour at the left, under the sun, darkens it at 45
        // percent across and ends in the shade colour at the right edge.
        QLinearGradient sand(0, 0, width, 0);
        sand.setColorAt(0.0, dune.lit);
        sand.setColorAt(0.45, dune.lit.darker(150));
        sand.setColorAt(1.0, dune.shade);
        p.setBrush(sand);
        p.drawPath(path);
    }
    // A black overlay, clear at y 380 * k and 170 opaque at the bottom, darkens the foreground
    // over all the dunes.
    QLinearGradient dusk(0, 380 * k, 0, height);
    dusk.setColorAt(0, QColor(0, 0, 0, 0));
    dusk.setColorAt(1, QColor(0, 0, 0, 170));
    p.fillRect(QRectF(0, 0, width, height), dusk);
}

// One large kestrel over the picture with two far behind it; on the icon,
// one kestrel filling its corner.
void PaintKestrels(QPainter& p, double k, bool withTitle)
{
    p.setBrush(QColor(24, 10, 24));
    // With the title, the main bird centres at (318, 176) with a span of 74; without it, at (16,
    // 14) with a span of 26, in the top-left corner; all values are scaled by k.
    p.drawPath(Kestrel(QPointF(withTitle ? 318 * k : 16 * k, withTitle ? 176 * k : 14 * k),
                       withTitle ? 74 * k : 26 * k));
    if (withTitle) {
        p.drawPath(Kestrel(QPointF(372 * k, 204 * k), 30 * k));
        p.drawPath(Kestrel(QPointF(404 * k, 188 * k), 18 * k));
    }
}

void PaintScene(QPainter& p, int width, int height, bool withTitle)
{
    // Everything in the scene is laid out for 640 pixels across: a width of 640 gives k = 1, and
    // 320 gives 0.5.
    const double k = width / 640.0;
    p.setRenderHint(QPainter::Antialiasing);
    // Stars are drawn only in the titled picture.
    PaintSky(p, k, width, height, withTitle);
    PaintSun(p, k);
    PaintMountains(p, k, width, height);
    PaintDunes(p, k, width, height);
    PaintKestrels(p, k, withTitle);
}

void PaintTitle(QPainter& p)
{
    // If this family is not installed, Qt substitutes another font, so the title's size and shape
    // depend on the build machine.
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(66);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    QPainterPath title;
    // Turning the text into a path lets it be stroked for the halo and then filled with a
    // gradient.
    title.addText(0, 0, font, QStringLiteral("KESTRAVA"));
    const QRectF box = title.boundingRect();
    // The title is centred on (320, 78) in fixed pixels, with no k, so this assumes a 640-wide
    // picture.
    title.translate(320 - box.center().x(), 78 - box.center().y());

    p.setRenderHint(QPainter::Antialiasing);
    // Four passes with pen widths 16, 12, 8 and 4, each with an alpha of 22; near the letters all
    // four overlap and the glow is strongest there.
    for (int blur = 8; blur >= 2; blur -= 2) {
        p.setPen(QPen(QColor(255, 150, 60, 22), blur * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(title);
    }
    // The gradient spans the translated title's own height, so its colour stops line up with the
    // letters.
    QLinearGradient gold(0, title.boundingRect().top(), 0, title.boundingRect().bottom());
    gold.setColorAt(0.0, QColor(255, 244, 190));
    gold.setColorAt(0.5, QColor(255, 196, 80));
    gold.setColorAt(1.0, QColor(200, 104, 36));
    p.setPen(QPen(QColor(60, 20, 30), 2.5));
    p.setBrush(gold);
    p.drawPath(title);

    QFont small(QStringLiteral("DejaVu Serif"));
    small.setPixelSize(18);
    small.setItalic(true);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(small);
    p.setPen(QColor(255, 222, 170));
    p.drawText(QRectF(0, 128, 640, 28), Qt::AlignCenter, QStringLiteral("a workbench for the media of Sundral"));
}

// Median cut: 256 colours that fit the picture's own colours.
QList<QRgb> MedianCut(const QImage& image, int colours)
{
    // Counts each distinct colour; alpha is forced to opaque so that pixels with the same RGB are
    // counted together.
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    using Entry = std::pair<QRgb, int>;
    // Starts with one box holding every distinct colour and its count.
    std::vector<std::vector<Entry>> boxes(1, std::vector<Entry>(counts.begin(), counts.end()));
    auto channel = [](QRgb c, int axis) { return axis == 0 ? qRed(c) : axis == 1 ? qGreen(c) : qBlue(c); };
    // Returns the widest channel range in the box and sets `axis` to that channel; on a tie the
    // earlier channel, red first, is kept.
    auto spread = [&](const std::vector<Entry>& box, int& axis) {
        int best = -1;
        for (int a = 0; a < 3; ++a) {
            int lo = 255, hi = 0;
            for (const Entry& e : box) {
                lo = std::min(lo, channel(e.first, a));
                hi = std::max(hi, channel(e.first, a));
            }
            if (hi - lo > best) {
                best = hi - lo;
                axis = a;
            }
        }
        return best;
    };
    // Splits one box per pass until there are `colours` boxes or none can be split.
    while (static_cast<int>(boxes.size()) < colours) {
        int chosen = -1, axis = 0;
        double score = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].size() < 2)
                continue;
            int a = 0;
            long pixels = 0;
            for (const Entry& e : boxes[i])
                pixels += e.second;
            // The score is the range times the square root of the pixel count: a range of 100 over
            // 400 pixels scores 2000 and beats a range of 200 over 25 pixels, which scores 1000.
            const double s = spread(boxes[i], a) * std::sqrt(static_cast<double>(pixels));
            if (s > score) {
                score = s;
                chosen = static_cast<int>(i);
                axis = a;
            }
        }
        // No box holds two or more colours, so no split is possible; the palette is padded below.
        if (chosen < 0)
            break;
        auto& box = boxes[chosen];
        std::sort(box.begin(), box.end(),
                  [&](const Entry& l, const Entry& r) { return channel(l.first, axis) < channel(r.first, axis); });
        long total = 0;
        for (const Entry& e : box)
            total += e.second;
        long running = 0;
        // `cut` is the smallest number of leading entries whose pixels reach half the total: for
        // counts 3, 1 and 4 (total 8) it stops at 2, because 3 + 1 doubled reaches 8.
        std::size_t cut = 1;
        for (; cut < box.size(); ++cut) {
            running += box[cut - 1].second;
            if (running * 2 >= total)
                break;
        }
        // The upper part is added as a new box at the end, and the lower part stays in place.
        std::vector<Entry> upper(box.begin() + static_cast<long>(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    QList<QRgb> palette;
    for (const auto& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (const Entry& e : box) {
            r += qRed(e.first) * e.second;
            g += qGreen(e.first) * e.second;
            b += qBlue(e.first) * e.second;
            n += e.second;
        }
        // Each palette entry is the box's mean colour weighted by pixel count, rounded to the
        // nearest integer.
        palette.append(qRgb(static_cast<int>(r / n + 0.5), static_cast<int>(g / n + 0.5), static_cast<int>(b / n + 0.5)));
    }
    // Pads the table with black so that it always has exactly `colours` entries.
    while (palette.size() < colours)
        palette.append(qRgb(0, 0, 0));
    return palette;
}

int Nearest(const QList<QRgb>& palette, int r, int g, int b)
{
    // Distance is squared and weighted 3:4:2 for red, green and blue; on a tie the lower index
    // wins. For (70, 0, 0), black scores 14700 and (128, 0, 0) scores 10092, so the second is
    // chosen.
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < palette.size(); ++i) {
        const long dr = qRed(palette[i]) - r, dg = qGreen(palette[i]) - g, db = qBlue(palette[i]) - b;
        const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Floyd-Steinberg dithering onto `palette`; `dither` false maps each pixel to its nearest colour.
QImage ToIndexed(const QImage& image, const QList<QRgb>& palette, bool dither)
{
    const int w = image.width(), h = image.height();
    QImage out(w, h, QImage::Format_Indexed8);
    out.setColorTable(palette);
    // Two rows of w + 2 error cells used in turn; pixel x keeps its error in cell x + 1, so its
    // left and right neighbours, cells x and x + 2, exist even at the image's edges.
    std::vector<std::array<float, 3>> error(static_cast<std::size_t>(w + 2) * 2, {0, 0, 0});
    for (int y = 0; y < h; ++y) {
        auto* here = &error[static_cast<std::size_t>((y % 2) * (w + 2))];
        auto* next = &error[static_cast<std::size_t>(((y + 1) % 2) * (w + 2))];
        // The row about to be written still holds the previous row's errors, which are no longer
        // needed, so it is cleared first.
        std::fill(next, next + w + 2, std::array<float, 3>{0, 0, 0});
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* target = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const float want[3] = {qRed(line[x]) + here[x + 1][0], qGreen(line[x]) + here[x + 1][1],
                                   qBlue(line[x]) + here[x + 1][2]};
            // Clamping applies only to the colour lookup; the error below uses the unclamped
            // `want`, so an overshoot is passed on in full.
            auto clamp = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
            const int index = Nearest(palette, clamp(want[0]), clamp(want[1]), clamp(want[2]));
            target[x] = static_cast<uchar>(index);
            if (!dither)
                continue;
            const float got[3] = {float(qRed(palette[index])), float(qGreen(palette[index])),
                                  float(qBlue(palette[index]))};
            for (int c = 0; c < 3; ++c) {
                const float e = want[c] - got[c];
                // Floyd-Steinberg shares: 7/16 to the right, 3/16 below left, 5/16 below and 1/16
                // below right; shares that fall past the edges land in the padding cells and are
                // never used.
                here[x + 2][c] += e * 7 / 16;
                next[x][c] += e * 3 / 16;
                next[x + 1][c] += e * 5 / 16;
                next[x + 2][c] += e * 1 / 16;
            }
        }
    }
    return out;
}

// The sixteen colours of the classic palette, also used by tool_icons.cpp.
const QList<QRgb> SixteenColours = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// The icon is drawn on a 32 x 32 grid; the desktop's menus and panels take
// smaller and larger renditions of the same drawing.
QImage MakeIcon(int size)
{
    // RGB32 has no alpha, so the whole icon is opaque, with the navy square as its background.
    QImage icon(size, size, QImage::Format_RGB32);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales the 32-unit drawing to the requested size: 48 gives a factor of 1.5.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(QRectF(0, 0, 32, 32));
    p.setBrush(QColor(255, 255, 0));
    p.drawEllipse(QPointF(13, 19), 10, 10);
    p.setBrush(QColor(128, 0, 0));
    QPainterPath dune;
    dune.moveTo(0, 32);
    dune.lineTo(0, 24);
    dune.cubicTo(10, 19, 20, 28, 32, 22);
    dune.lineTo(32, 32);
    dune.closeSubpath();
    p.drawPath(dune);
    p.setBrush(QColor(0, 0, 0));
    p.drawPath(Kestrel(QPointF(17, 12), 28));
    p.end();
    // Each pixel maps to its nearest colour without dithering, so flat areas stay flat; the result
    // is an indexed image with these sixteen entries.
    return ToIndexed(icon.convertToFormat(QImage::Format_RGB32), SixteenColours, false);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The program's own art, or (with "desktop-icons" and the sizes) the
    // renditions of its icon that the desktop's menus take.
    if (argc < 2 || (argc > 2 && std::string(argv[2]) != "desktop-icons")) {
        // The only accepted forms are a folder alone, or a folder followed by "desktop-icons" and
        // sizes; anything else exits with code 2.
        std::fprintf(stderr, "usage: make_art <output folder> [desktop-icons <size>...]\n");
        return 2;
    }
    // The folder must already exist; nothing here creates it, and saving into a missing folder
    // fails.
    const QDir out(QString::fromLocal8Bit(argv[1]));

    if (argc > 2) {
        // "desktop-icons" with no sizes writes nothing and returns 0.
        for (int i = 3; i < argc; ++i) {
            // atoi gives 0 for text that is not a number, which fails the check against 16; "48"
            // writes kestrava-48.png.
            const int size = std::atoi(argv[i]);
            const QString name = QStringLiteral("kestrava-%1.png").arg(size);
            if (size < 16 || !MakeIcon(size).save(out.filePath(name), "PNG")) {
                std::fprintf(stderr, "make_art: cannot write %s\n", qPrintable(name));
                return 1;
            }
        }
        return 0;
    }

    // Painted at full size, so k is 1, which matches PaintTitle's fixed coordinates.
    QImage scene(640, 480, QImage::Format_RGB32);
    {
        QPainter p(&scene);
        PaintScene(p, 640, 480, true);
        PaintTitle(p);
    }
    // The 256-colour palette is taken from the scene's own colours, and the picture is then
    // dithered onto it.
    const QImage picture = ToIndexed(scene, MedianCut(scene, 256), true);
    if (!picture.save(out.filePath(QStringLiteral("picture.bmp")), "BMP")) {
        std::fprintf(stderr, "make_art: cannot write picture.bmp\n");
        return 1;
    }
    // The 32-pixel icon is always written next to the picture.
    if (!MakeIcon(32).save(out.filePath(QStringLiteral("kestrava.png")), "PNG")) {
        std::fprintf(stderr, "make_art: cannot write kestrava.png\n");
        return 1;
    }
    return 0;
}
