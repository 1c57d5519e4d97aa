#pragma once
// Watches crates for bodies inside them. A crate's outline is the convex
// hull of its masses' centres; a mass of another body whose centre lies
// inside it overlaps the crate's masses by about their radius or more, so
// the two bodies are inside each other. Called once per frame, it keeps for
// every ordered pair (crate, other body) how many frames in a row that has
// been so.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "physics/advbody.h"

class CrateOverlapWatch {
public:
    using Bodies = std::vector<std::shared_ptr<TAdvBody>>;

    // One frame: every crate against the masses of the other crates and of
    // the extra bodies (the chassis).
    void Check(const Bodies& crates, const Bodies& extras = {}) {
        std::map<Pair, int> now;
        for (const auto& crate : crates) {
            const std::vector<P> hull = Hull(*crate);
            auto test = [&](const std::shared_ptr<TAdvBody>& other) {
                if (other == crate || !HasMassInside(hull, *other)) return;
                const Pair key{crate.get(), other.get()};
                auto found = runs_.find(key);
                now[key] = (found == runs_.end() ? 0 : found->second) + 1;
            };
            for (const auto& other : crates) test(other);
            for (const auto& other : extras) test(other);
        }
        runs_ = std::move(now);
        ++frame_;
        for (const auto& [key, run] : runs_) {
            ++pairFrames_;
            if (run > longestRun_) {
                longestRun_ = run;
                worst_ = Describe(key, run);
            }
        }
    }

    int PairsInsideNow() const { return static_cast<int>(runs_.size()); }
    int LongestRun() const { return longestRun_; }
    long PairFrames() const { return pairFrames_; }
    std::string Worst() const { return worst_; }

private:
    struct P {
        float x, y;
    };
    using Pair = std::pair<const TAdvBody*, const TAdvBody*>;

    static float Cross(const P& o, const P& a, const P& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    }

    // Andrew's monotone chain; the inside test needs only that every edge
    // turns the same way.
    static std::vector<P> Hull(const TAdvBody& body) {
        std::vector<P> pts;
        for (int k = 0; k <= body.MassMaxIndex(); ++k)
            if (body.MassExists(k)) pts.push_back({body.MassGetX(k), body.MassGetY(k)});
        std::sort(pts.begin(), pts.end(), [](const P& a, const P& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        if (pts.size() < 3) return pts;
        std::vector<P> hull(2 * pts.size());
        size_t n = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            while (n >= 2 && Cross(hull[n - 2], hull[n - 1], pts[i]) <= 0) --n;
            hull[n++] = pts[i];
        }
        for (size_t i = pts.size() - 1, lower = n + 1; i-- > 0;) {
            while (n >= lower && Cross(hull[n - 2], hull[n - 1], pts[i]) <= 0) --n;
            hull[n++] = pts[i];
        }
        hull.resize(n - 1);
        return hull;
    }

    // Strictly inside: on the inner side of every edge.
    static bool Inside(const std::vector<P>& hull, const P& p) {
        if (hull.size() < 3) return false;
        for (size_t i = 0; i < hull.size(); ++i)
            if (Cross(hull[i], hull[(i + 1) % hull.size()], p) <= 0) return false;
        return true;
    }

    static bool HasMassInside(const std::vector<P>& hull, const TAdvBody& other) {
        for (int k = 0; k <= other.MassMaxIndex(); ++k)
            if (other.MassExists(k) && Inside(hull, {other.MassGetX(k), other.MassGetY(k)})) return true;
        return false;
    }

    std::string Describe(const Pair& key, int run) const {
        return key.second->GetName() + " inside the crate at " + std::to_string(key.first->GetX()) + ", " +
               std::to_string(key.first->GetY()) + " for " + std::to_string(run) + " frames up to frame " +
               std::to_string(frame_);
    }

    std::map<Pair, int> runs_;  // pairs inside in the last frame, with their run
    int frame_ = 0;
    int longestRun_ = 0;
    long pairFrames_ = 0;
    std::string worst_;
};
