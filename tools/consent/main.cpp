// ovrilla-consent: checks and runs consent definitions documents.
#include <iostream>

#include "consent/ConsentTool.h"

int main(int argc, char** argv) {
  return ovrilla::runConsentTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                                 OVRILLA_CONSENT_ART_DEFAULT);
}
