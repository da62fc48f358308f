// The data tables' hooks (DataServices) filled with their owners at start-up.
#pragma once

void InstallDataServices();
