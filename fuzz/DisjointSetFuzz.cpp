// SPDX-License-Identifier: MIT
// fuzz/DisjointSetFuzz.cpp - fuzzed sequences of calls on the disjoint sets, one named step
// per operation, each checked against an independent model:
// - DisjointSet and MemberDisjointSet side by side against relabelling (every element
//   carries its group's name, and a merge renames the losing group, chosen by depth with
//   ties to the second argument): roots identical, not only the partition, and the group
//   count, sizes, members and the list of groups; a refused call must change nothing;
// - RollbackDisjointSet against a snapshot after every merge call;
// - WeightedDisjointSet against hidden values drawn from the input;
// - ConcurrentDisjointSet against relabelling, every root the smallest of its group, with
//   mergeAll on one or two threads and bad pairs refused whole.
#include "DisjointSetModel.h"
#include "FuzzInput.h"
#include "RollbackDisjointSetModel.h"

#include <velkpp/dsa/ConcurrentDisjointSet.hpp>
#include <velkpp/dsa/DisjointSet.hpp>
#include <velkpp/dsa/RollbackDisjointSet.hpp>
#include <velkpp/dsa/WeightedDisjointSet.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using velkfuzz::FuzzInput;

// Builds the text a failed check prints: call("merge", 3, 7) gives "merge(3, 7)".
std::string call(const char *name, size_t a, size_t b) {
    return std::string(name) + "(" + std::to_string(a) + ", " + std::to_string(b) + ")";
}

// An element below n, now and then one past the end (or far past it).
size_t element(FuzzInput &in, size_t n) {
    // The remainder runs from 0 to n + 1, so n and n + 1 come up as bad indices just past the end.
    // With n = 3, byte 7 gives 2, a real element, and byte 8 gives 3, which is out of range. With
    // n = 0 no result is in range, so callers must compare with n before indexing the model.
    const uint8_t b = in.byte();
    // 0xff is taken out before the remainder and becomes the largest size_t, an index that would
    // wrap around if the code under test added one to it before comparing.
    if (b == 0xff)
        return static_cast<size_t>(-1);
    return b % (n + 2);
}

// DisjointSet and MemberDisjointSet, driven by the same calls, against relabelling.
struct PlainSets {
    // The three hold the same partition between steps: a step that changes the partition has to
    // change ds, ms and m alike, or the next comparison fails.
    velk::DisjointSet ds;
    velk::MemberDisjointSet ms;
    DisjointSetModel m;

    explicit PlainSets(size_t n) : ds(n), ms(n), m(n) {}
    size_t n() const { return m.label.size(); }

    // Lists the group of a in ascending order, because the scan runs from 0 up. It indexes
    // label[a], so a must be below n().
    std::vector<size_t> modelMembers(size_t a) const {
        std::vector<size_t> want;
        for (size_t i = 0; i < n(); ++i)
            if (m.label[i] == m.label[a])
                want.push_back(i);
        return want;
    }

    // Compares the whole state. Labels are compared with roots directly, so two structures with
    // equal groups but a different representative still fail here.
    void checkAll() const {
        FUZZ_CHECK(ds.size() == n() && ms.size() == n(), "size " + std::to_string(ds.size()));
        FUZZ_CHECK(ds.getSetsCount() == m.groups() && ms.getSetsCount() == m.groups(),
                   "getSetsCount() " + std::to_string(ds.getSetsCount()) + ", want " +
                       std::to_string(m.groups()));
        for (size_t i = 0; i < n(); ++i)
            FUZZ_CHECK(ds.root(i) == m.label[i] && ms.root(i) == m.label[i],
                       "root(" + std::to_string(i) + ") = " + std::to_string(ds.root(i)) +
                           ", want " + std::to_string(m.label[i]));
    }

    void stepMerge(FuzzInput &in) {
        const size_t a = element(in, n()), b = element(in, n());
        if (a < n() && b < n()) {
            // The model merges first and returns the name of the surviving group, which is the
            // root that both structures must then report.
            const size_t want = m.merge(a, b), got = ds.merge(a, b);
            FUZZ_CHECK(got == want, call("merge", a, b) + " = " + std::to_string(got) + ", want " +
                                        std::to_string(want));
            // The condition itself performs the merge on ms; without it ms would fall behind ds
            // and the model.
            FUZZ_CHECK(ms.merge(a, b) == want, call("MemberDisjointSet::merge", a, b));
            return;
        }
        FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { ds.merge(a, b); }),
                   "merge out of range did not throw");
        FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { ms.merge(a, b); }),
                   "MemberDisjointSet::merge out of range did not throw");
        // The model was not touched, so a refused merge that had altered a root or the group count
        // in either structure shows up here.
        checkAll();
    }

    void stepRoot(FuzzInput &in) {
        const size_t a = element(in, n());
        if (a < n())
            FUZZ_CHECK(ds.root(a) == m.label[a], "root(" + std::to_string(a) + ")");
        else
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { (void)ds.root(a); }),
                       "root out of range did not throw");
    }

    void stepConnected(FuzzInput &in) {
        const size_t a = element(in, n()), b = element(in, n());
        if (a < n() && b < n()) {
            const bool want = m.label[a] == m.label[b];
            FUZZ_CHECK(ds.connected(a, b) == want && ms.connected(a, b) == want,
                       call("connected", a, b));
            return;
        }
        FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { (void)ds.connected(a, b); }) &&
                       velkfuzz::throws<std::out_of_range>([&] { (void)ms.connected(a, b); }),
                   "connected out of range did not throw");
    }

    void stepReset(FuzzInput &in) {
        // Zero is a possible size. After it, every index that element() returns is out of range
        // until stepAdd or another reset makes room.
        const size_t size = in.below(65);
        ds.reset(size);
        ms.reset(size);
        m.reset(size);
    }

    void stepAdd() {
        const size_t a = ds.add();
        // The new element's index must equal the old element count. n() still gives that count
        // here because the model grows only on the lines below, so the check has to come before
        // the push.
        FUZZ_CHECK(a == n() && ms.add() == a, "add() = " + std::to_string(a));
        // The new element is a group of its own, named after itself, with the depth of a single
        // node.
        m.label.push_back(a);
        m.depth.push_back(1);
    }

    // A copy goes on alone: the same answers as the source would give.
    void stepCopy() {
        velk::DisjointSet copy(ds);
        // Emptying ds first means that what it holds afterwards can come only from the copy.
        ds = velk::DisjointSet();
        FUZZ_CHECK(ds.size() == 0, "assigned an empty structure");
        ds = copy;
        // Changes the copy after ds was assigned from it. If the two shared storage, ds would
        // shrink to three elements and a later comparison with the model would fail.
        copy.reset(3);
    }

    // Moved away and back: the source is left empty, the partition arrives whole.
    void stepMove(FuzzInput &in) {
        velk::DisjointSet moved(std::move(ds));
        // Reads the source after the move on purpose: being empty, with no sets, is the state this
        // check demands of a moved-from structure.
        FUZZ_CHECK(ds.size() == 0 && ds.getSetsCount() == 0, "moved-from is not empty");
        if (in.flag()) {
            // The reference is an lvalue, so the next line is a copy assignment of the object to
            // itself, which has to leave the partition as it was.
            velk::DisjointSet &self = moved;
            moved = self;
        }
        // Assigns into the moved-from object, which must be usable again. The partition is not
        // compared here; later steps and the final checkAll() do that.
        ds = std::move(moved);
    }

    void stepMembers(FuzzInput &in) {
        const size_t a = element(in, n());
        if (a >= n()) {
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { (void)ms.getSetSize(a); }) &&
                           velkfuzz::throws<std::out_of_range>([&] { (void)ms.getSetMembers(a); }),
                       "getSetSize or getSetMembers out of range did not throw");
            return;
        }
        std::vector<size_t> got = ms.getSetMembers(a);
        // The queried element must come first. The order of the rest is left open, so the list is
        // sorted before it is compared with the model's ascending one.
        FUZZ_CHECK(!got.empty() && got.front() == a, "getSetMembers does not start with a");
        std::sort(got.begin(), got.end());
        const std::vector<size_t> want = modelMembers(a);
        FUZZ_CHECK(got == want, "getSetMembers(" + std::to_string(a) + ")");
        FUZZ_CHECK(ms.getSetSize(a) == want.size(), "getSetSize(" + std::to_string(a) + ")");
    }

    void stepGetSets() {
        std::vector<std::vector<size_t>> want;
        // n() marks a label without a group yet. It cannot clash with a real index, since n()
        // elements form at most n() groups and the indices stay below that.
        std::vector<size_t> slot(n(), n());  // slot[label]: that group's index in want
        for (size_t i = 0; i < n(); ++i) {
            // The reference points into slot, which keeps its size, so growing want below does not
            // invalidate it. For labels 1, 1, 2, 1 the loop builds {0, 1, 3} and {2}: groups
            // ordered by their smallest element, members ascending.
            size_t &s = slot[m.label[i]];
            if (s == n()) {
                s = want.size();
                want.emplace_back();
            }
            want[s].push_back(i);
        }
        FUZZ_CHECK(ds.getSets() == want && ms.getSets() == want, "getSets()");
    }

    void run(FuzzInput &in) {
        while (!in.empty()) {
            // Each round uses up at least this byte, so the loop ends with the input. Three of the
            // ten values merge, which lets groups grow between the steps that replace or reset the
            // structure.
            switch (in.byte() % 10) {
            case 0:
            case 1:
            case 2:
                stepMerge(in);
                break;
            case 3:
                if (in.flag())
                    stepRoot(in);
                else
                    stepConnected(in);
                break;
            case 4:
                stepReset(in);
                break;
            case 5:
                stepAdd();
                break;
            case 6:
                stepCopy();
                break;
            case 7:
                stepMove(in);
                break;
            case 8:
                stepMembers(in);
                break;
            default:
                stepGetSets();
                checkAll();
            }
        }
        // Steps such as stepCopy and stepMove leave their result unchecked, so a sequence ending
        // in one of them is still compared in full.
        checkAll();
    }
};

// RollbackDisjointSet against a snapshot after every merge call.
struct RollbackSets {
    velk::RollbackDisjointSet ds;
    // Snapshot 0 is the untouched start and snapshot v the state at version v, so there is one
    // more snapshot than the version number.
    RollbackModel m;

    explicit RollbackSets(size_t n) : ds(n), m(n) {}
    size_t n() const { return ds.size(); }

    void checkAll() const {
        FUZZ_CHECK(ds.getVersion() + 1 == m.snapshots.size(), "getVersion()");
        FUZZ_CHECK(ds.getSetsCount() == m.groups(), "getSetsCount()");
        for (size_t i = 0; i < n(); ++i) {
            const size_t want = m.now().label[i];
            FUZZ_CHECK(ds.root(i) == want, "root(" + std::to_string(i) + ")");
            // Sizes are stored under the group's label, not under the element, hence the lookup
            // through want.
            FUZZ_CHECK(ds.getSetSize(i) == m.now().size[want],
                       "getSetSize(" + std::to_string(i) + ")");
        }
    }

    void stepMerge(FuzzInput &in) {
        const size_t a = element(in, n()), b = element(in, n());
        if (a < n() && b < n()) {
            const size_t want = m.merge(a, b);
            FUZZ_CHECK(ds.merge(a, b) == want, call("RollbackDisjointSet::merge", a, b));
            return;
        }
        FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { ds.merge(a, b); }),
                   "RollbackDisjointSet::merge out of range did not throw");
        // Covers the version as well: a refused merge must not record anything that undo could
        // later take back.
        checkAll();
    }

    void stepUndo() {
        // At version 0 only the starting snapshot is left. Returning here keeps it, and now()
        // needs a snapshot to read.
        if (ds.getVersion() == 0) {
            FUZZ_CHECK(velkfuzz::throws<std::logic_error>([&] { ds.undo(); }),
                       "undo with nothing recorded did not throw");
            return;
        }
        ds.undo();
        m.snapshots.pop_back();
    }

    void stepRollback(FuzzInput &in) {
        // The range reaches one past the current version, so the refusal is exercised too. Drawing
        // the current version itself is allowed and must change nothing.
        const size_t version = in.below(ds.getVersion() + 2);
        if (version > ds.getVersion()) {
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { ds.rollback(version); }),
                       "rollback above the version did not throw");
            checkAll();
            return;
        }
        ds.rollback(version);
        // Version v needs snapshots 0 to v. Going from version 5 back to 2 cuts six snapshots down
        // to three.
        m.snapshots.resize(version + 1);
    }

    void stepSize(FuzzInput &in) {
        const size_t a = element(in, n()), b = element(in, n());
        if (a < n())
            FUZZ_CHECK(ds.getSetSize(a) == m.now().size[m.now().label[a]], "getSetSize");
        else
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { (void)ds.getSetSize(a); }),
                       "getSetSize out of range did not throw");
        // Tested apart from the size check above, since a can be valid while b is not; connected
        // must then still throw.
        if (a < n() && b < n())
            FUZZ_CHECK(ds.connected(a, b) == (m.now().label[a] == m.now().label[b]),
                       call("RollbackDisjointSet::connected", a, b));
        else
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { (void)ds.connected(a, b); }),
                       "RollbackDisjointSet::connected out of range did not throw");
    }

    void run(FuzzInput &in) {
        while (!in.empty()) {
            switch (in.byte() % 6) {
            case 0:
            case 1:
                stepMerge(in);
                break;
            case 2:
                stepUndo();
                break;
            case 3:
                stepRollback(in);
                break;
            case 4:
                stepSize(in);
                break;
            default:
                checkAll();
            }
        }
        checkAll();
    }
};

// WeightedDisjointSet against hidden values: facts drawn from them are accepted, and one
// that is off is refused exactly when the two are joined; groups by relabelling.
struct WeightedSets {
    velk::WeightedDisjointSet<long long> ds;
    // The difference the structure should report for a joined pair is value[b] - value[a]. Only
    // differences within a group are observable, so a whole group may be shifted by a constant
    // without breaking earlier facts.
    std::vector<long long> value;
    std::vector<size_t> label;
    size_t groups;

    WeightedSets(FuzzInput &in, size_t n) : ds(n), label(n), groups(n) {
        for (size_t i = 0; i < n; ++i) {
            // Maps the draw to the range -1000 to 1000, so differences come out negative as well
            // as positive.
            value.push_back(static_cast<long long>(in.below(2001)) - 1000);
            label[i] = i;
        }
    }
    size_t n() const { return value.size(); }

    void stepMerge(FuzzInput &in) {
        const size_t a = element(in, n()), b = element(in, n());
        // The error added to the true difference: -1, 0 or 1. Zero states a fact that agrees with
        // the hidden values.
        const long long off = static_cast<long long>(in.below(3)) - 1;
        if (a >= n() || b >= n()) {
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { (void)ds.merge(a, b, 0); }),
                       "WeightedDisjointSet::merge out of range did not throw");
            return;
        }
        const bool joined = label[a] == label[b];
        // Between separate groups nothing is known yet, so a wrong difference is accepted as well;
        // inside one group only the exact difference is.
        const bool want = off == 0 || !joined;
        FUZZ_CHECK(ds.merge(a, b, value[b] - value[a] + off) == want,
                   call("WeightedDisjointSet::merge", a, b));
        if (joined)
            return;
        // The fact joined two groups, so it is true: b's group moves by off.
        const size_t lose = label[a], win = label[b];
        for (size_t i = 0; i < n(); ++i) {
            // The else matters: an element just renamed to win must not be shifted too, or the
            // difference across the join would be lost.
            if (label[i] == win)
                value[i] += off;
            else if (label[i] == lose)
                label[i] = win;
        }
        --groups;
    }

    void stepDiff(FuzzInput &in) {
        const size_t a = element(in, n()), b = element(in, n());
        if (a >= n() || b >= n()) {
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { (void)ds.diff(a, b); }),
                       "WeightedDisjointSet::diff out of range did not throw");
            return;
        }
        const bool joined = label[a] == label[b];
        FUZZ_CHECK(ds.connected(a, b) == joined, call("connected", a, b));
        if (joined)
            FUZZ_CHECK(ds.diff(a, b) == value[b] - value[a], call("diff", a, b));
        else
            FUZZ_CHECK(velkfuzz::throws<std::logic_error>([&] { (void)ds.diff(a, b); }),
                       call("diff", a, b) + " of unjoined elements did not throw");
    }

    void run(FuzzInput &in) {
        while (!in.empty()) {
            if (in.flag())
                stepMerge(in);
            else
                stepDiff(in);
            FUZZ_CHECK(ds.getSetsCount() == groups, "getSetsCount()");
        }
    }
};

// ConcurrentDisjointSet on the fuzzer's one thread (and mergeAll's helpers) against
// relabelling: the partition, and every root the smallest element of its group.
struct ConcurrentSets {
    velk::ConcurrentDisjointSet ds;
    DisjointSetModel m;

    explicit ConcurrentSets(size_t n) : ds(n), m(n) {}
    size_t n() const { return m.label.size(); }

    // Returns the first element below a that shares its label, or a itself when there is none. The
    // model's own label will not do as the expected root, since it is chosen by depth and need not
    // be the smallest member.
    size_t smallest(size_t a) const {
        for (size_t i = 0; i < a; ++i)
            if (m.label[i] == m.label[a])
                return i;
        return a;
    }

    void checkAll() const {
        FUZZ_CHECK(ds.getSetsCount() == m.groups(), "ConcurrentDisjointSet::getSetsCount()");
        for (size_t i = 0; i < n(); ++i)
            FUZZ_CHECK(ds.root(i) == smallest(i),
                       "ConcurrentDisjointSet::root(" + std::to_string(i) + ")");
    }

    void stepMerge(FuzzInput &in) {
        const size_t a = element(in, n()), b = element(in, n());
        if (a < n() && b < n()) {
            // Joining {1, 3} with {2, 5} must give root 1, the lesser of the two minima. The
            // parentheses around std::min keep a min macro, such as the one in the Windows
            // headers, from expanding.
            const size_t want = (std::min)(smallest(a), smallest(b));
            m.merge(a, b);
            FUZZ_CHECK(ds.merge(a, b) == want, call("ConcurrentDisjointSet::merge", a, b));
            return;
        }
        FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { (void)ds.merge(a, b); }),
                   "ConcurrentDisjointSet::merge out of range did not throw");
        checkAll();
    }

    void stepLookup(FuzzInput &in) {
        const size_t a = element(in, n()), b = element(in, n());
        if (a < n() && b < n()) {
            FUZZ_CHECK(ds.root(a) == smallest(a), "ConcurrentDisjointSet::root");
            FUZZ_CHECK(ds.connected(a, b) == (m.label[a] == m.label[b]),
                       call("ConcurrentDisjointSet::connected", a, b));
            return;
        }
        FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { (void)ds.connected(a, b); }),
                   "ConcurrentDisjointSet::connected out of range did not throw");
    }

    // Up to 15 pairs on one or two threads; a pair out of range refuses them all, naming the
    // first bad position.
    void stepMergeAll(FuzzInput &in) {
        std::vector<std::pair<size_t, size_t>> pairs(in.below(16));
        // The list's length stands for no bad pair, and the loop replaces it once, with the first
        // bad position. An empty list therefore counts as valid and goes to mergeAll.
        size_t bad = pairs.size();
        for (size_t i = 0; i < pairs.size(); ++i) {
            // Braces evaluate their items from left to right, so first takes its byte before
            // second and an input replays the same way under any compiler.
            pairs[i] = {element(in, n()), element(in, n())};
            if (bad == pairs.size() && (pairs[i].first >= n() || pairs[i].second >= n()))
                bad = i;
        }
        const unsigned threads = 1 + unsigned(in.flag());
        if (bad < pairs.size()) {
            std::string what;
            try {
                ds.mergeAll(pairs, threads);
            } catch (const std::out_of_range &e) {
                what = e.what();
            }
            const std::string want = "velk::ConcurrentDisjointSet::mergeAll: pair " +
                                     std::to_string(bad) + " holds element ";
            // Only the beginning of the message is compared, up to the element. If nothing was
            // thrown, what is still empty and the check fails as well.
            FUZZ_CHECK(what.compare(0, want.size(), want) == 0, "mergeAll refused: " + what);
            // The model has merged none of the pairs, so a good pair joined before the bad one was
            // noticed would show here.
            checkAll();
            return;
        }
        ds.mergeAll(pairs, threads);
        // The model may apply the pairs in list order whatever order the threads used: the final
        // partition and each group's smallest element do not depend on it.
        for (const auto &p : pairs)
            m.merge(p.first, p.second);
    }

    void run(FuzzInput &in) {
        while (!in.empty()) {
            switch (in.byte() % 4) {
            case 0:
                stepMerge(in);
                break;
            case 1:
                stepLookup(in);
                break;
            case 2:
                stepMergeAll(in);
                break;
            default:
                checkAll();
            }
        }
        checkAll();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    // The first byte picks the structure: 4 and 12 give the concurrent one, 2 and 6 rollback, 3
    // and 7 weighted, and 0, 1, 5 and 8 the plain pair. Changing these tests changes what inputs
    // saved earlier exercise.
    const uint8_t which = in.byte();
    const size_t n = in.below(65);
    // Must come before the final else, which takes the other multiples of four.
    if (which % 8 == 4) {
        ConcurrentSets(n).run(in);
    } else if (which % 4 == 2) {
        RollbackSets(n).run(in);
    } else if (which % 4 == 3) {
        // The constructor draws the hidden values from the input first and run() uses what is
        // left. With no elements there is nothing to join, so the input is passed over.
        if (n > 0)
            WeightedSets(in, n).run(in);
    } else {
        PlainSets(n).run(in);
    }
    // libFuzzer expects 0 from a normal run; a failure is reported by the checks, not by this
    // value.
    return 0;
}
