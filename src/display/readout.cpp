// Read-out model: the strings shown beside the trace window.
