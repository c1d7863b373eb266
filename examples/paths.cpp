// SPDX-License-Identifier: MIT
// paths: shortest paths from one place to every other, by Dijkstra's method with one of
// three queues: a heap whose entries are lowered in place through handles as shorter ways
// are found (velk::MutableHeap, the default), a heap keyed by place number whose keys are
// lowered by number (velk::IndexedHeap), or a monotone radix heap that takes a new entry
// for each shorter way and skips the stale ones (velk::RadixHeap). All give the same output.
//   paths [-h] [-s SOURCE] [--heap handles|indexed|radix] FILE
// Each line of FILE is a road: FROM TO LENGTH, separated by blanks, one way from FROM to
// TO, with LENGTH a finite number not below 0; empty lines and lines starting with '#'
// are skipped. SOURCE is a place's name (the first named in FILE when -s is not given).
// For every place, in the order the file first names them, one line gives its distance
// and the way there, or says that it cannot be reached.
// Exit status: 0 on success, 1 for bad input or output (the message names the line),
// 2 for a bad command line or an unknown SOURCE.
#include "ExampleExit.h"

#include <velkpp/Usage.hpp>
#include <velkpp/dsa/IndexedHeap.hpp>
#include <velkpp/dsa/MutableHeap.hpp>
#include <velkpp/dsa/RadixHeap.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Road {
    size_t to;
    double length;
};

// Places by number, in the order the file first names them, with the roads out of each.
struct Map {
    std::vector<std::string> names;
    std::map<std::string, size_t> numbers;
    std::vector<std::vector<Road>> roads;

    size_t place(const std::string &name) {
        const auto found = numbers.find(name);
        if (found != numbers.end())
            return found->second;
        numbers.emplace(name, names.size());
        names.push_back(name);
        roads.emplace_back();
        return names.size() - 1;
    }
};

// Reads FILE into *map; false, with the message printed, on the first bad line.
bool readMap(const std::string &file, Map *map) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "paths: cannot open %s: %s\n", file.c_str(), std::strerror(errno));
        return false;
    }
    std::string line;
    for (size_t number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string from, to, length, extra;
        if (!(words >> from) || from[0] == '#')
            continue;
        if (!(words >> to >> length) || (words >> extra)) {
            std::fprintf(stderr, "paths: %s:%zu: expected FROM TO LENGTH\n", file.c_str(), number);
            return false;
        }
        char *end = nullptr;
        const double value = std::strtod(length.c_str(), &end);
        if (*end != '\0' || !std::isfinite(value) || value < 0) {
            std::fprintf(stderr,
                         "paths: %s:%zu: '%s' is not a length (a finite number, 0 or more)\n",
                         file.c_str(), number, length.c_str());
            return false;
        }
        const size_t a = map->place(from), b = map->place(to);
        map->roads[a].push_back({b, value});
    }
    if (in.bad()) {
        std::fprintf(stderr, "paths: cannot read %s\n", file.c_str());
        return false;
    }
    return true;
}

// A place waiting in the heap: the nearest one is on top.
struct Reached {
    double distance;
    size_t place;
};
struct Farther {
    bool operator()(const Reached &a, const Reached &b) const { return a.distance > b.distance; }
};

// The start of Dijkstra's method: every place out of reach (infinitely far) and reached
// from itself, but for the source, at 0.
void start(size_t n, size_t source, std::vector<double> *distance, std::vector<size_t> *from) {
    distance->assign(n, std::numeric_limits<double>::infinity());
    from->resize(n);
    for (size_t i = 0; i < n; ++i)
        (*from)[i] = i;
    (*distance)[source] = 0;
}

// Follows the roads out of place, settled at its distance: each place that comes nearer
// through it records the shorter way, and reached(that place, its new distance) is called.
template <typename F>
void relax(const Map &map, size_t place, std::vector<double> *distance, std::vector<size_t> *from,
           F reached) {
    for (const Road &road : map.roads[place]) {
        const double through = (*distance)[place] + road.length;
        if (!(through < (*distance)[road.to]))
            continue;
        (*distance)[road.to] = through;
        (*from)[road.to] = place;
        reached(road.to, through);
    }
}

// Dijkstra's method with each queue: the distance of every place from source (infinity
// when out of reach) and the place each is reached from (itself for the source and the
// unreached).
void shortestByHandles(const Map &map, size_t source, std::vector<double> *distance,
                       std::vector<size_t> *from) {
    typedef velk::MutableHeap<Reached, Farther> Queue;
    start(map.names.size(), source, distance, from);
    std::vector<Queue::Handle> waiting(map.names.size());  // a default handle: not queued yet
    Queue queue;
    waiting[source] = queue.push({0, source});
    while (!queue.empty()) {
        relax(map, queue.extract().place, distance, from, [&](size_t place, double through) {
            if (waiting[place] == Queue::Handle())
                waiting[place] = queue.push({through, place});
            else
                queue.update(waiting[place], {through, place});  // a shorter way: up it goes
        });
    }
}

void shortestByNumber(const Map &map, size_t source, std::vector<double> *distance,
                      std::vector<size_t> *from) {
    start(map.names.size(), source, distance, from);
    velk::IndexedHeap<double, std::greater<double>> queue(map.names.size());  // nearest on top
    queue.push(source, 0);
    while (!queue.empty()) {
        relax(map, queue.extract().first, distance, from,
              [&](size_t place, double through) { queue.set(place, through); });
    }
}

void shortestByRadix(const Map &map, size_t source, std::vector<double> *distance,
                     std::vector<size_t> *from) {
    start(map.names.size(), source, distance, from);
    velk::RadixHeap<double, size_t> queue;  // nearest first; lengths are never negative
    queue.push(0, source);
    while (!queue.empty()) {
        const std::pair<double, size_t> next = queue.extract();
        if (next.first > (*distance)[next.second])
            continue;  // a stale entry: the place was reached more cheaply since
        relax(map, next.second, distance, from,
              [&](size_t place, double through) { queue.push(through, place); });
    }
}

void print(const Map &map, size_t source, const std::vector<double> &distance,
           const std::vector<size_t> &from) {
    for (size_t place = 0; place < map.names.size(); ++place) {
        if (std::isinf(distance[place])) {
            std::printf("%s: unreachable\n", map.names[place].c_str());
            continue;
        }
        std::vector<size_t> way{place};
        while (way.back() != source)
            way.push_back(from[way.back()]);
        std::printf("%s: %g via", map.names[place].c_str(), distance[place]);
        for (size_t i = way.size(); i-- > 0;)
            std::printf(" %s%s", map.names[way[i]].c_str(), i > 0 ? " ->" : "");
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char **argv) {
    velk::Usage usage("paths");
    usage.addUsageBegin("Prints the shortest way from SOURCE to every place of the roads in "
                        "FILE, one road a line: FROM TO LENGTH.");
    if (!usage.addOption('h', "print help") ||
        !usage.addOption('s', "the place to start from (default: the first in FILE)", "SOURCE", "",
                         false) ||
        !usage.addOptionLongOnly("heap", "the queue Dijkstra's method runs on", "KIND", "handles",
                                 false) ||
        !usage.addOptionValueAccept("heap", "handles", "a heap of handles, lowered in place") ||
        !usage.addOptionValueAccept("heap", "indexed", "a heap keyed by place number") ||
        !usage.addOptionValueAccept("heap", "radix", "a radix heap, stale entries skipped")) {
        std::fprintf(stderr, "paths: the command-line description was refused\n");
        return 2;
    }
    usage.addUsageEnd("Exit status: 0, 1 for bad input or output, 2 for a bad command line or "
                      "an unknown SOURCE.");

    std::string error;
    const bool ok = usage.setArguments(argc, argv, &error);
    if (usage.hasOptionSetup('h')) {
        std::fputs(usage.getUsage().c_str(), stdout);
        return flushed("paths") ? 0 : 1;
    }
    if (!ok)
        return refuse(usage, error);
    if (usage.getProcArgsCount() != 1)
        return refuse(usage, "paths: give one FILE");
    if (usage.getOptionValuesCount('s') > 1)
        return refuse(usage, "paths: -s is given more than once");
    if (usage.getOptionValuesCount("heap") > 1)
        return refuse(usage, "paths: --heap is given more than once");

    Map map;
    const std::string file = usage.getProcArg(0);
    if (!readMap(file, &map))
        return 1;
    if (map.names.empty()) {
        std::fprintf(stderr, "paths: %s: no roads\n", file.c_str());
        return 1;
    }
    size_t source = 0;
    if (usage.hasOptionSetup('s')) {
        const auto found = map.numbers.find(usage.getOptionValue('s', 0));
        if (found == map.numbers.end())
            return refuse(usage, "paths: no place named '" + usage.getOptionValue('s', 0) +
                                     "' in " + file);
        source = found->second;
    }
    std::vector<double> distance;
    std::vector<size_t> from;
    const std::string heap = usage.getOptionValue("heap", 0);
    if (heap == "indexed")
        shortestByNumber(map, source, &distance, &from);
    else if (heap == "radix")
        shortestByRadix(map, source, &distance, &from);
    else
        shortestByHandles(map, source, &distance, &from);
    print(map, source, distance, from);
    return flushed("paths") ? 0 : 1;
}
