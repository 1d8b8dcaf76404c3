#include "model/zorv/generated/password_configuration.h"

namespace strovane::zorv {

void PasswordConfiguration::normalizeMinValues() {
    using C = PasswordConfiguration;
    static const std::pair<bool C::*, qint64 C::*> kClasses[] = {
        {&C::includeDigits, &C::digitsMin},       {&C::includeSpecialChar, &C::specialCharMin},
        {&C::includeUpperCase, &C::upperCaseMin}, {&C::includeLowerCase, &C::lowerCaseMin},
        {&C::includeUnderline, &C::underlineMin}, {&C::includeMinus, &C::minusMin},
        {&C::includeSpace, &C::spaceMin},         {&C::includeBrackets, &C::bracketsMin},
        {&C::includeHighAnsi, &C::highAnsiMin},
    };
    for (const auto& [included, minimum] : kClasses)
        if (!(this->*included))
            this->*minimum = 0;
}

} // namespace strovane::zorv
