// SPDX-License-Identifier: MIT
// paths: shortest paths from one place to every other, by Dijkstra's method with a heap
// whose entries are lowered in place (velk::MutableHeap) as shorter ways are found.
//   paths [-h] [-s SOURCE] FILE
// Each line of FILE is a road: FROM TO LENGTH, separated by blanks, one way from FROM to
// TO, with LENGTH a finite number not below 0; empty lines and lines starting with '#'
// are skipped. SOURCE is a place's name (the first named in FILE when -s is not given).
// For every place, in the order the file first names them, one line gives its distance
// and the way there, or says that it cannot be reached.
// Exit status: 0 on success, 1 for bad input or output (the message names the line),
// 2 for a bad command line or an unknown SOURCE.
#include "ExampleExit.h"

#include <velkpp/Usage.hpp>
#include <velkpp/dsa/MutableHeap.hpp>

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

// Dijkstra's method: the distance of every place from source (infinity when out of reach)
// and the place each is reached from (itself for the source and the unreached).
void shortest(const Map &map, size_t source, std::vector<double> *distance,
              std::vector<size_t> *from) {
    typedef velk::MutableHeap<Reached, Farther> Queue;
    const size_t n = map.names.size();
    distance->assign(n, std::numeric_limits<double>::infinity());
    from->resize(n);
    for (size_t i = 0; i < n; ++i)
        (*from)[i] = i;
    std::vector<Queue::Handle> waiting(n);  // a default handle: not queued yet
    Queue queue;
    (*distance)[source] = 0;
    waiting[source] = queue.push({0, source});
    while (!queue.empty()) {
        const Reached next = queue.extract();
        for (const Road &road : map.roads[next.place]) {
            const double through = next.distance + road.length;
            if (!(through < (*distance)[road.to]))
                continue;
            (*distance)[road.to] = through;
            (*from)[road.to] = next.place;
            if (waiting[road.to] == Queue::Handle())
                waiting[road.to] = queue.push({through, road.to});
            else
                queue.update(waiting[road.to], {through, road.to});  // a shorter way: up it goes
        }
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
                         false)) {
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
    shortest(map, source, &distance, &from);
    print(map, source, distance, from);
    return flushed("paths") ? 0 : 1;
}
