// The second translation unit of the link test (see LinkTest1.cpp).
#include <velkpp/Usage.hpp>
#include <velkpp/utility.hpp>
#include <velkpp/velkpp.hpp>

#include <string>

std::string linkTestSecondUnit();

std::string linkTestSecondUnit() {
    velk::Usage usage("link");
    usage.addOption('h', "print help");
    return velk::stringPrintf("%s|%g", usage.getUsage().c_str(), velk::squ(velk::PI));
}
