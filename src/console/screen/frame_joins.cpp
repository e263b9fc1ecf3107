// JoinFrame (console.h): box-drawing pieces as arms towards their four
// neighbours, each none, single or double, and back.
#include <array>
#include <cstddef>

#include "console/screen/console.h"

namespace taplog {
namespace {

enum class Direction { kUp, kRight, kDown, kLeft };
constexpr Direction kDirections[] = {Direction::kUp, Direction::kRight, Direction::kDown,
                                     Direction::kLeft};
// Arms, facings and steps are kept per direction in this order: a
// direction's place among them.
constexpr std::size_t At(Direction d) { return static_cast<std::size_t>(d); }

using Arms = std::array<int, 4>;  // per direction: 0 none, 1 single, 2 double

struct Piece {
  int code;
  Arms arms;
};

// Every line piece of code page 437, its arms up, right, down, left.
constexpr Piece kPieces[] = {
    {179, {1, 0, 1, 0}}, {180, {1, 0, 1, 1}}, {181, {1, 0, 1, 2}}, {182, {2, 0, 2, 1}},
    {183, {0, 0, 2, 1}}, {184, {0, 0, 1, 2}}, {185, {2, 0, 2, 2}}, {186, {2, 0, 2, 0}},
    {187, {0, 0, 2, 2}}, {188, {2, 0, 0, 2}}, {189, {2, 0, 0, 1}}, {190, {1, 0, 0, 2}},
    {191, {0, 0, 1, 1}}, {192, {1, 1, 0, 0}}, {193, {1, 1, 0, 1}}, {194, {0, 1, 1, 1}},
    {195, {1, 1, 1, 0}}, {196, {0, 1, 0, 1}}, {197, {1, 1, 1, 1}}, {198, {1, 2, 1, 0}},
    {199, {2, 1, 2, 0}}, {200, {2, 2, 0, 0}}, {201, {0, 2, 2, 0}}, {202, {2, 2, 0, 2}},
    {203, {0, 2, 2, 2}}, {204, {2, 2, 2, 0}}, {205, {0, 2, 0, 2}}, {206, {2, 2, 2, 2}},
    {207, {1, 2, 0, 2}}, {208, {2, 1, 0, 1}}, {209, {0, 2, 1, 2}}, {210, {0, 1, 2, 1}},
    {211, {2, 1, 0, 0}}, {212, {1, 2, 0, 0}}, {213, {0, 2, 1, 0}}, {214, {0, 1, 2, 0}},
    {215, {2, 1, 2, 1}}, {216, {1, 2, 1, 2}}, {217, {1, 0, 0, 1}}, {218, {0, 1, 1, 0}},
};

Arms ArmsOf(int code) {
  for (const Piece& piece : kPieces) {
    if (piece.code == code) return piece.arms;
  }
  return {0, 0, 0, 0};
}

int PieceWith(const Arms& arms) {
  for (const Piece& piece : kPieces) {
    if (piece.arms == arms) return piece.code;
  }
  return 0;
}

constexpr Direction kOpposite[] = {Direction::kDown, Direction::kLeft, Direction::kUp,
                                   Direction::kRight};
constexpr int kRowStep[] = {-1, 0, 1, 0};
constexpr int kColumnStep[] = {0, 1, 0, -1};

const Cell* Neighbour(const Console& con, int row, int column, Direction d) {
  row += kRowStep[At(d)];
  column += kColumnStep[At(d)];
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return nullptr;
  return &con.cells[(row - 1) * kScreenColumns + (column - 1)];
}

// The frame's own arms at (row, column) of the rectangle, for the weights
// of its horizontal and vertical lines.
Arms FrameArms(int top, int left, int bottom, int right, int row, int column, int h, int v) {
  Arms arms{0, 0, 0, 0};
  if (row == top || row == bottom) {
    if (column > left) arms[At(Direction::kLeft)] = h;
    if (column < right) arms[At(Direction::kRight)] = h;
  }
  if (column == left || column == right) {
    if (row > top) arms[At(Direction::kUp)] = v;
    if (row < bottom) arms[At(Direction::kDown)] = v;
  }
  return arms;
}

// Which lines a frame cell joins: rules across the window, which meet an
// edge (not a corner) from inside; and for a box hung on a line, that line
// where it goes on beside the top corners.
enum class Reach { kInsideRules, kInsideRulesAndHungTop };

std::array<bool, 4> Facing(int top, int left, int bottom, int right, int row, int column,
                           Reach reach) {
  const bool corner = (row == top || row == bottom) && (column == left || column == right);
  std::array<bool, 4> facing{};
  if (!corner) {
    facing[At(Direction::kUp)] = row == bottom;
    facing[At(Direction::kDown)] = row == top;
    facing[At(Direction::kLeft)] = column == right;
    facing[At(Direction::kRight)] = column == left;
  }
  if (reach == Reach::kInsideRulesAndHungTop && row == top) {
    facing[At(Direction::kLeft)] = facing[At(Direction::kLeft)] || column == left;
    facing[At(Direction::kRight)] = facing[At(Direction::kRight)] || column == right;
  }
  return facing;
}

void JoinCell(Console& con, int top, int left, int bottom, int right, int row, int column, int h,
              int v, Reach reach) {
  Arms arms = FrameArms(top, left, bottom, right, row, column, h, v);
  std::array<bool, 4> facing = Facing(top, left, bottom, right, row, column, reach);
  for (Direction d : kDirections) {
    const Cell* next = Neighbour(con, row, column, d);
    if (!facing[At(d)] || arms[At(d)] != 0 || next == nullptr) continue;
    int weight = ArmsOf(next->ch)[At(kOpposite[At(d)])];
    if (weight == 0) continue;
    Arms joined = arms;
    joined[At(d)] = weight;
    if (PieceWith(joined) != 0) arms = joined;  // a piece the set lacks: no join that way
  }
  con.cells[(row - 1) * kScreenColumns + (column - 1)].ch = static_cast<uint8_t>(PieceWith(arms));
}

void JoinFrameCells(Console& con, int top, int left, int bottom, int right, int style,
                    Reach reach) {
  static constexpr int kWeights[5][2] = {{0, 0}, {1, 1}, {2, 2}, {2, 1}, {1, 2}};
  if (style < 1 || style > 4 || bottom - top < 2 || right - left < 2) return;
  if (top < 1 || left < 1 || bottom > kScreenRows || right > kScreenColumns) return;
  const int h = kWeights[style][0], v = kWeights[style][1];
  for (int column = left; column <= right; ++column) {
    JoinCell(con, top, left, bottom, right, top, column, h, v, reach);
    JoinCell(con, top, left, bottom, right, bottom, column, h, v, reach);
  }
  for (int row = top + 1; row < bottom; ++row) {
    JoinCell(con, top, left, bottom, right, row, left, h, v, reach);
    JoinCell(con, top, left, bottom, right, row, right, h, v, reach);
  }
}

}  // namespace

void JoinFrame(Console& con, int top, int left, int bottom, int right, int style) {
  JoinFrameCells(con, top, left, bottom, right, style, Reach::kInsideRules);
}

void JoinHungFrame(Console& con, int top, int left, int bottom, int right, int style) {
  JoinFrameCells(con, top, left, bottom, right, style, Reach::kInsideRulesAndHungTop);
}

}  // namespace taplog
