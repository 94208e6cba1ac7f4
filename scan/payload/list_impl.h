// Implementation of list<T> (included by list.h).
#pragma once
