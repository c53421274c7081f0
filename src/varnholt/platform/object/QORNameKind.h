#pragma once

/// Which name of a linkable object is asked for.
enum class QORNameKind { Short = 1, Complete = 3, Identifier = 100 };
