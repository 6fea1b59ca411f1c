#include "marketing/screens/MZMarketCollectionController.h"
