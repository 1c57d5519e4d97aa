#pragma once
// How a split solver iteration shares its work out between threads: the
// grid's columns are cut into bands, one per thread, and each band takes,
// in turn order, the turns of the masses filed in its columns.
//
// Bodies (masses joined by constraints) each belong to the band where their
// first mass was filed at the step's first split iteration: a body's
// constraints all go to that band, so no two bands relax a mass in common,
// and so do the turns of its masses filed in the two columns at a boundary,
// so that a body lying across a boundary is not taken turn by turn by two
// bands.
//
// A turn of a mass filed in column p and row r may file it in columns
// p - 1 .. p + 1 and rows r - 1 .. r + 1, and so touches no cell outside
// columns p - 2 .. p + 2 and rows r - 2 .. r + 2: turns more than four
// columns or rows apart never meet. A turn that touches cells a turn of
// another band touches, and comes after it, waits until that turn is done;
// so the outcome is the one of every turn in order on one thread. A band
// between two others is at least MIN_BAND_COLUMNS wide, so that only bands
// side by side ever meet.

#include <cstdint>
#include <vector>

namespace kinetra {

class Relaxation;

constexpr int MAX_BANDS = 16;
constexpr int MIN_BAND_COLUMNS = 6;

// The most bands a grid of `size` columns takes.
constexpr int MaxBands(int size) { return size < 2 ? 1 : 2 + (size - 2) / MIN_BAND_COLUMNS; }

class SplitPlan {
public:
    // A band's plan of its turns. Per turn of the iteration: whether it is
    // the band's, and for each neighbouring band (0 left, 1 right) whether it
    // comes near it, the turn of that band it waits for (index + 1), and
    // whether it touches that band's cells.
    struct Turns {
        enum : uint8_t { MINE = 1, NEAR_LEFT = 2, NEAR_RIGHT = 4, CELLS_LEFT = 8, CELLS_RIGHT = 16 };
        static constexpr uint8_t NEAR = NEAR_LEFT | NEAR_RIGHT;
        static constexpr uint8_t Near(int side) { return side == 0 ? NEAR_LEFT : NEAR_RIGHT; }
        static constexpr uint8_t Cells(int side) { return side == 0 ? CELLS_LEFT : CELLS_RIGHT; }
        std::vector<uint8_t> flags;
        std::vector<uint32_t> after[2];
        uint32_t count = 0;  // the band's turns

        std::vector<uint32_t> lastOther;  // scratch: per cell, the last turn of another band there (index + 1)
    };

    // A turn's cell as the plan reads it: column and row in one number. The
    // split keeps these in an array of its own, by turn, which its bands
    // only read while they take turns: planning from the masses' records
    // would pull every record that the other bands write across the cores
    // on every iteration.
    static uint32_t CellOf(int column, int row) {
        return static_cast<uint32_t>(column) << 16 | static_cast<uint32_t>(row);
    }
    static int Column(uint32_t cell) { return static_cast<int>(cell >> 16); }
    static int Row(uint32_t cell) { return static_cast<int>(cell & 0xffffu); }

    // Cuts the `size` columns into `bands` bands (at most MaxBands(size)) for
    // turns filed in `cells` (per turn, in turn order), each band's share of
    // the turns in proportion to its thread's speed: `perTurn` holds each
    // band's seconds per turn as last measured (0: not yet). False when the
    // iteration is not worth splitting.
    bool Place(int bands, int size, const std::vector<uint32_t>& cells, const double* perTurn);
    // Shares the constraints out between the bands, for the step.
    void ShareConstraints(const Relaxation& relaxation);
    // Plans band's turns of the iteration, for the masses in `snapshot`
    // filed in `cells`; bands may plan at once.
    void PlanTurns(int band, const std::vector<int32_t>& snapshot, const std::vector<uint32_t>& cells);

    int Bands() const { return bands_; }
    int First(int band) const { return band == 0 ? 0 : last_[band - 1] + 1; }
    int Last(int band) const { return last_[band]; }
    const std::vector<int32_t>& Relax(int band) const { return relax_[band]; }
    const Turns& TurnsOf(int band) const { return turns_[band]; }

private:
    // Places the cuts so that each band's share of the turns goes with its
    // speed; returns the most turns a band gets.
    int32_t Cut(const double* speed, int32_t turns);
    // The band that takes the turn of the mass in `slot`, filed in column p.
    int TakenBy(int32_t slot, int p) const;
    // The latest turn of another band filed in columns from .. to and rows
    // r - 4 .. r + 4, as index + 1; 0 for none.
    uint32_t LatestOther(const Turns& mine, int from, int to, int r) const;

    int size_ = 0;
    int bands_ = 0;
    int last_[MAX_BANDS] = {};             // each band's last column
    std::vector<uint8_t> bandOfColumn_;    // by column
    std::vector<int32_t> perColumn_;       // scratch: turns per column
    std::vector<int32_t> upTo_;            // scratch: turns up to and including each column

    std::vector<int32_t> relax_[MAX_BANDS];  // the constraints each band relaxes, in order
    std::vector<int32_t> bodyOf_;            // per slot, the first slot of its body
    std::vector<int32_t> bodiesA_, bodiesB_;  // the constraints bodyOf_ was made for
    std::vector<uint8_t> bodyBand_;           // per slot, the band of its body for the step

    Turns turns_[MAX_BANDS];
};

}  // namespace kinetra
